/*
 * Paints a display file onto a grid of cells, as the host would on a caller's screen. Each line
 * goes through the painter, which takes out the @-codes it knows and puts every other byte at the
 * cursor in the current colour. Cursor and colour live in the painter from line to line, so the
 * lines have to come in file order. The finished screen is a trimmed copy of its rows.
 */
#include "view/screen.h"

#include <array>
#include <charconv>

#include "platform/files.h"
#include "text/line_reader.h"
#include "text/pieces.h"

namespace {

/// The host's codes that steer the display and show nothing; @CLS@ also
/// clears the screen.
constexpr std::array<std::string_view, 5> kControlCodes = {"CLS", "PAUSE", "NOPAUSE", "STOP",
                                                           "NOSTOP"};

/// The colour of a two-hex-digit code such as "1F", or -1.
int colourOfCode(std::string_view code) {
  unsigned value = 0;
  if (code.size() != 2) return -1;
  // Parsing stops at the first character that is no hex digit, so "1G" yields 1 without an error;
  // only the check of the end refuses it.
  auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), value, 16);
  return error == std::errc{} && end == code.data() + code.size() ? static_cast<int>(value) : -1;
}

}  // namespace

// Expects `text` to start with "@" and returns how many bytes the code takes: 4 for "@1F@Hi". With
// 0 the caller prints the "@" and goes on behind it, so the closing "@" of an unknown code can
// still open a real one.
std::size_t ScreenPainter::applyCode(std::string_view text) {
  const std::size_t close = text.find('@', 1);
  if (close == std::string_view::npos) return 0;
  const std::string_view code = text.substr(1, close - 1);
  if (int colour = colourOfCode(code); colour >= 0) {
    colour_ = static_cast<Colour>(colour);
    return close + 1;
  }
  for (std::string_view control : kControlCodes) {
    if (code != control) continue;
    if (code == "CLS") {
      // The current colour stays as it is; only the cells and the cursor are reset.
      rows_.assign(1, {});
      row_ = 0;
      column_ = 0;
    }
    return close + 1;
  }
  return 0;
}

void ScreenPainter::put(char byte) {
  // The wrap waits for the next byte. A line of exactly 80 characters thus leaves the cursor in
  // its own row, and the line end moves it down once, without an empty row between.
  if (column_ == Screen::kWidth) {
    ++row_;
    column_ = 0;
  }
  if (row_ >= rows_.size()) rows_.resize(row_ + 1);
  std::vector<Cell>& cells = rows_[row_];
  if (column_ >= cells.size()) cells.resize(column_ + 1);
  cells[column_++] = Cell{byte, colour_};
}

void ScreenPainter::paintLine(std::string_view line) {
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '@') {
      if (std::size_t length = applyCode(line.substr(i)); length > 0) {
        i += length;
        continue;
      }
    }
    put(line[i++]);
  }
  // The row itself is made only when a byte is put there or below.
  ++row_;
  column_ = 0;
}

Screen ScreenPainter::screen() const {
  Screen screen{rows_};
  while (!screen.rows.empty() && screen.rows.back().empty()) screen.rows.pop_back();
  return screen;
}

Screen readScreen(const std::string& path, FileSystem& files) {
  const std::unique_ptr<InputFile> file = files.openForReading(path);
  LineReader reader(*file, 0, LineReader::LastLine::kDelivered);
  ScreenPainter painter;
  while (!reader.atEnd()) painter.paintLine(reader.readLine());
  return painter.screen();
}

// A first row "Activity from 1 to 2 on The BBS on Air" gives "The BBS on Air". The result is empty
// when the row has no such title.
std::string bbsNameOf(const Screen& screen) {
  if (screen.rows.empty()) return {};
  std::string title;
  for (const Cell& cell : screen.rows.front()) title += cell.byte;
  // The dates come from the logs' connect lines and hold no " on "; the name may.
  const std::size_t activity = title.find("Activity from ");
  if (activity == std::string::npos) return {};
  const std::size_t on = title.find(" on ", activity);
  if (on == std::string::npos) return {};
  return std::string(withoutTrailingBlanks(std::string_view(title).substr(on + 4)));
}
