/*
 * Stores console calls as entries in shown_, in order, while tracking a cursor of its own;
 * replay() then makes the same calls on another console.
 */
#include "console/console_recording.h"

void ConsoleRecording::clear() {
  shown_.push_back({.kind = Kind::kClear});
  row_ = 1;
  column_ = 1;
}

void ConsoleRecording::moveTo(int row, int column) {
  // The row is kept as a distance, since the console replayed to may stand in another row: a move
  // from row 1 to 2 is one row down there too.
  shown_.push_back({.kind = Kind::kMove, .rowsDown = row - row_, .column = column});
  followed_ = false;
  row_ = row;
  column_ = column;
}

void ConsoleRecording::write(std::string_view text) {
  if (text.empty()) return;
  shown_.push_back({.kind = Kind::kWrite, .text = std::string(text)});
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The wrap waits for the next character: 80 characters from column 1 leave column 81 in the
    // same row, and the 81st starts the next row.
    if (column_ > kWidth) {
      ++row_;
      column_ = 1;
    }
    ++column_;
  }
}

void ConsoleRecording::lineEnd() {
  shown_.push_back({.kind = Kind::kLineEnd});
  ++row_;
  column_ = 1;
}

void ConsoleRecording::sound(int hertz, int clockTicks) {
  shown_.push_back({.kind = Kind::kSound, .column = hertz, .ticks = clockTicks});
}

void ConsoleRecording::diagnose(std::string_view line) {
  shown_.push_back({.kind = Kind::kDiagnose, .text = std::string(line)});
}

void ConsoleRecording::replay(Console& console) const {
  for (const Shown& shown : shown_) {
    switch (shown.kind) {
      case Kind::kClear: console.clear(); break;
      case Kind::kMove: console.moveTo(console.row() + shown.rowsDown, shown.column); break;
      case Kind::kWrite: console.write(shown.text); break;
      case Kind::kLineEnd: console.lineEnd(); break;
      case Kind::kSound: console.sound(shown.column, shown.ticks); break;
      case Kind::kDiagnose: console.diagnose(shown.text); break;
    }
  }
}
