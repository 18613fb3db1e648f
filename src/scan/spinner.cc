#include "scan/spinner.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view kSpinner = "|\\-/";
/// Turns between two drawings on a terminal: some ten blocks of lines. Drawing
/// every turn made a scan on a terminal several times slower than piped; this
/// still turns the spinner dozens of times a second.

}  // namespace

void Spinner::turn(std::size_t lines) {
  if (lines == 0) return;
  index_ = static_cast<int>((index_ + lines - 1) % 4 + 1);
  if (!console_.animates()) return;
  undrawn_ += lines;
  if (undrawn_ >= kTurnsPerDrawing) draw();
}

void Spinner::draw() {
  if (undrawn_ == 0) return;
  const int row = console_.row();
  int column = console_.column();
  // The index of the first turn not drawn, counted from 0.
  std::size_t index = (static_cast<std::size_t>(index_) + 3 * undrawn_) % 4;
  // Every turn right of column 1 leaves its character; in column 1 each turn
  // overwrites the one before, so only the last one there is drawn.
  for (; undrawn_ > 0; --undrawn_, index = (index + 1) % 4) {
    if (column == 1 && undrawn_ > 1) {
      index = (index + undrawn_ - 1) % 4;
      undrawn_ = 1;
    }
    console_.moveTo(row, column);
    console_.write(kSpinner.substr(index, 1));
    column = std::max(column - 1, 1);
    console_.moveTo(row, column);
  }
}
