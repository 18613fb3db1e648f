#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

/// A console that keeps what is shown on it, for another console to show
/// later in the same order: what a node's scan, begun before its turn, says
/// is shown when its turn comes. It takes the cursor to begin in column 1 of
/// some row and follows it as every console does: text that passes column
/// 80 goes on at column 1 of the next row. A move of the cursor, which
/// consoles carry out in their own ways, leaves the column unknown: then the
/// recording is `followed()` no more, and the scan is to be made again at its
/// turn.
class ConsoleRecording final : public Console {
 public:
  explicit ConsoleRecording(bool animates) : animates_(animates) {}

  void clear() override;
  void moveTo(int row, int column) override;
  void write(std::string_view text) override;
  void lineEnd() override;
  int row() const override { return row_; }
  int column() const override { return column_; }
  void sound(int hertz, int clockTicks) override;
  bool animates() const override { return animates_; }
  void diagnose(std::string_view line) override;

  /// Whether the cursor was followed throughout, so that what was recorded
  /// is what a console whose cursor stands in column 1 would have been given.
  bool followed() const { return followed_; }
  /// Shows what was recorded on `console`.
  void replay(Console& console) const;

 private:
  enum class Kind { kClear, kMove, kWrite, kLineEnd, kSound, kDiagnose };
  struct Shown {
    Kind kind;
    std::string text = {};
    int rowsDown = 0;  ///< a move: rows below the cursor's row
    int column = 0;    ///< a move: the column; a sound: the tone
    int ticks = 0;
  };

  bool animates_;
  bool followed_ = true;
  int row_ = 1;
  int column_ = 1;
  std::vector<Shown> shown_;
};
