#pragma once

#include <memory>
#include <ostream>

#include "platform/console.h"

/// The console over an output stream, in one of two realisations:
/// - terminal: cursor addressing with ANSI escape sequences, the spinner, the
///   beep as BEL;
/// - plain stream (pipes, files, cron mail): no escape codes, no spinner, no
///   beep; a move to a later row writes line ends and blanks, a move to a later
///   column blanks, a move backwards writes nothing and leaves the cursor.
/// Both keep a virtual 80-column cursor; text that passes column 80 goes on at
/// column 1 of the next row, so a line end is written there.
class StreamConsole final : public Console {
 public:
  enum class Mode { kTerminal, kPlain };

  StreamConsole(std::ostream& out, Mode mode) : out_(out), mode_(mode) {}
  ~StreamConsole() override;

  void clear() override;
  void moveTo(int row, int column) override;
  void write(std::string_view text) override;
  void lineEnd() override;
  int row() const override { return row_; }
  int column() const override { return column_; }
  void sound(int hertz, int clockTicks) override;
  bool animates() const override { return mode_ == Mode::kTerminal; }
  void diagnose(std::string_view line) override;

 private:
  std::ostream& out_;
  Mode mode_;
  int row_ = 1;
  int column_ = 1;
};

/// The console on standard output: a terminal when standard output is one and
/// TERM is set and not "dumb", a plain stream otherwise.
std::unique_ptr<Console> openStandardConsole();
