/*
 * Keeps the screen as rows of 80 characters that are added when first touched, with a cursor
 * counted from 1.
 */
#include "support/memory_console.h"

void MemoryConsole::clear() {
  rows_.clear();
  row_ = 1;
  column_ = 1;
}

void MemoryConsole::moveTo(int row, int column) {
  row_ = row < 1 ? 1 : row;
  column_ = column < 1 ? 1 : (column > kWidth ? kWidth : column);
}

std::string& MemoryConsole::rowAt(int row) {
  // Growing may move the rows, so a reference returned earlier must not be kept.
  if (static_cast<int>(rows_.size()) < row) rows_.resize(row, std::string(kWidth, ' '));
  return rows_[row - 1];
}

void MemoryConsole::write(std::string_view text) {
  for (char c : text) {
    // Wraps only when another character comes, so 80 characters followed by lineEnd fill one row,
    // not two.
    if (column_ > kWidth) lineEnd();
    rowAt(row_)[column_ - 1] = c;
    ++column_;
  }
}

void MemoryConsole::lineEnd() {
  // Makes the row exist even when nothing was written on it.
  rowAt(row_);
  ++row_;
  column_ = 1;
}

void MemoryConsole::sound(int, int) { ++sounds_; }

std::string MemoryConsole::rowText(int row) const {
  if (row < 1 || row > static_cast<int>(rows_.size())) return std::string(kWidth, ' ');
  return rows_[row - 1];
}

std::string MemoryConsole::trimmedRow(int row) const {
  std::string text = rowText(row);
  // On a blank row npos + 1 is 0, which erases everything.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::string> MemoryConsole::trimmedRows() const {
  std::vector<std::string> result;
  for (int row = 1; row <= static_cast<int>(rows_.size()); ++row) result.push_back(trimmedRow(row));
  return result;
}
