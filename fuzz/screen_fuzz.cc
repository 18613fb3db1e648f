// tallix-view's painter over arbitrary display file lines: the screen it paints
// is the one a model of the host's codes paints cell by cell, every row holds
// at most 80 cells, and the title row's BBS name is read from any screen.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "screen/screen.h"

namespace {

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int hexValue(char c) {
  if (c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

/// The host's screen painted the plain way: a grid of rows, a cursor, a colour.
class ModelScreen {
 public:
  void paintLine(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '@' && code(line, i)) continue;
      put(line[i]);
    }
    ++row_;
    column_ = 0;
  }
  const std::vector<std::vector<Cell>>& rows() const { return rows_; }

 private:
  /// Applies the code from the "@" at `i` to the next "@", if it is one, and
  /// moves `i` to that closing "@".
  bool code(std::string_view line, std::size_t& i) {
    const std::size_t close = line.find('@', i + 1);
    if (close == std::string_view::npos) return false;
    const std::string_view name = line.substr(i + 1, close - i - 1);
    if (name.size() == 2 && isHexDigit(name[0]) && isHexDigit(name[1])) {
      colour_ = static_cast<Colour>(hexValue(name[0]) * 16 + hexValue(name[1]));
    } else if (name == "CLS") {
      rows_.clear();
      row_ = column_ = 0;
    } else if (name != "PAUSE" && name != "NOPAUSE" && name != "STOP" && name != "NOSTOP") {
      return false;
    }
    i = close;
    return true;
  }

  void put(char byte) {
    if (column_ == Screen::kWidth) {
      ++row_;
      column_ = 0;
    }
    if (rows_.size() <= row_) rows_.resize(row_ + 1);
    rows_[row_].push_back(Cell{byte, colour_});
    ++column_;
  }

  std::vector<std::vector<Cell>> rows_;
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  Colour colour_ = kDefaultColour;
};

bool sameScreen(const Screen& a, const Screen& b) {
  if (a.rowEnds != b.rowEnds || a.cells.size() != b.cells.size()) return false;
  for (std::size_t i = 0; i < a.cells.size(); ++i) {
    if (a.cells[i].byte != b.cells[i].byte || a.cells[i].colour != b.cells[i].colour) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  ScreenPainter painter;
  ModelScreen model;
  while (input.remaining_bytes() > 0) {
    const std::string line = input.ConsumeRandomLengthString(400);
    painter.paintLine(line);
    model.paintLine(line);
  }
  const Screen screen = std::move(painter).screen();
  require(sameScreen(screen, screenOfRows(model.rows())), "the painter paints the model's screen");
  for (std::size_t row = 0; row < screen.rowEnds.size(); ++row) {
    require(rowOf(screen, row).size() <= Screen::kWidth, "a row holds at most 80 cells");
  }
  const std::string name = bbsNameOf(screen);
  require(name.empty() || name.back() != ' ', "the BBS name has no blanks at its end");
  return 0;
}
