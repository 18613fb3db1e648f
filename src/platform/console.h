#pragma once

#include <string_view>

/// An 80-column text screen with a cursor, rows and columns counted from 1.
/// Realised as a terminal, as a plain stream (pipes, files, cron mail) and, in
/// tests, as an in-memory screen. Text that passes column 80 goes on at column 1
/// of the next row.
class Console {
 public:
  static constexpr int kWidth = 80;

  virtual ~Console() = default;

  /// Blanks the screen; the cursor goes to row 1, column 1.
  virtual void clear() = 0;
  virtual void moveTo(int row, int column) = 0;
  /// Writes bytes (code page 437) at the cursor, without a line end.
  virtual void write(std::string_view text) = 0;
  /// The cursor goes to column 1 of the next row.
  virtual void lineEnd() = 0;
  virtual int row() const = 0;
  virtual int column() const = 0;
  /// The PC speaker's tone; only a terminal makes a sound (its bell).
  virtual void sound(int hertz, int clockTicks) = 0;
  /// Whether characters written in place (the scan's spinner) can be seen
  /// being overwritten; a plain stream would only collect them.
  virtual bool animates() const = 0;
  /// One line for a person to act on, apart from the screen (standard error),
  /// so that cron and logs keep it when the screen goes nowhere.
  virtual void diagnose(std::string_view line) = 0;
};
