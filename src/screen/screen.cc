#include "screen/screen.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "errors/error.h"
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
  auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), value, 16);
  return error == std::errc{} && end == code.data() + code.size() ? static_cast<int>(value) : -1;
}

/// A file that may give at most `limit` bytes: the next one is refused, so
/// that a file far too large for a display file costs only the limit's
/// memory, whatever its lines.
class SizeLimitedFile final : public InputFile {
 public:
  SizeLimitedFile(InputFile& file, std::size_t limit, const std::string& path)
      : file_(file), limit_(limit), path_(path) {}
  std::int64_t length() override { return file_.length(); }
  void seek(std::int64_t offset) override {
    file_.seek(offset);
    position_ = static_cast<std::size_t>(offset);
  }
  std::size_t read(char* buffer, std::size_t size) override {
    // One byte past the limit tells a file of exactly the limit from a larger one.
    const std::size_t allowed = position_ > limit_ ? 0 : std::min(size, limit_ + 1 - position_);
    const std::size_t got = file_.read(buffer, allowed);
    position_ += got;
    if (position_ > limit_) {
      throw Error{error_code::kOutOfStringSpace, -1,
                  "cannot show " + path_ + ": larger than " +
                      std::to_string(limit_ / (1024 * 1024)) +
                      " MiB, too large for a display file"};
    }
    return got;
  }

 private:
  InputFile& file_;
  std::size_t limit_;
  const std::string& path_;
  std::size_t position_ = 0;
};

}  // namespace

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
      screen_.cells.clear();
      screen_.rowEnds.clear();
      row_ = 0;
      column_ = 0;
    }
    return close + 1;
  }
  return 0;
}

void ScreenPainter::put(char byte) {
  if (column_ == Screen::kWidth) {
    ++row_;
    column_ = 0;
  }
  // Rows are written top down and each from its first column, so a cell is
  // always the last one of the screen.
  std::vector<std::uint32_t>& rowEnds = screen_.rowEnds;
  const auto end = static_cast<std::uint32_t>(screen_.cells.size());
  if (row_ >= rowEnds.size()) rowEnds.resize(row_ + 1, end);
  screen_.cells.push_back(Cell{byte, colour_});
  rowEnds.back() = end + 1;
  ++column_;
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
  ++row_;
  column_ = 0;
}

Screen ScreenPainter::screen() && { return std::move(screen_); }

std::span<const Cell> rowOf(const Screen& screen, std::size_t index) {
  const std::uint32_t begin = index == 0 ? 0 : screen.rowEnds[index - 1];
  return std::span<const Cell>(screen.cells).subspan(begin, screen.rowEnds[index] - begin);
}

Screen screenOfRows(const std::vector<std::vector<Cell>>& rows) {
  Screen screen;
  for (const std::vector<Cell>& row : rows) {
    screen.cells.insert(screen.cells.end(), row.begin(), row.end());
    screen.rowEnds.push_back(static_cast<std::uint32_t>(screen.cells.size()));
  }
  while (!screen.rowEnds.empty() && rowOf(screen, screen.rowEnds.size() - 1).empty()) {
    screen.rowEnds.pop_back();
  }
  return screen;
}

Screen readScreen(const std::string& path, FileSystem& files) {
  return readScreen(*files.openForReading(path), path);
}

Screen readScreen(InputFile& file, const std::string& name) {
  SizeLimitedFile limited(file, kMaxDisplayFileBytes, name);
  LineReader reader(limited, 0, LineReader::LastLine::kDelivered);
  ScreenPainter painter;
  while (!reader.atEnd()) painter.paintLine(reader.readLine());
  return std::move(painter).screen();
}

std::string bbsNameOf(const Screen& screen) {
  if (screen.rowEnds.empty()) return {};
  std::string title;
  for (const Cell& cell : rowOf(screen, 0)) title += cell.byte;
  // The dates come from the logs' connect lines and hold no " on "; the name may.
  const std::size_t activity = title.find("Activity from ");
  if (activity == std::string::npos) return {};
  const std::size_t on = title.find(" on ", activity);
  if (on == std::string::npos) return {};
  return std::string(withoutTrailingBlanks(std::string_view(title).substr(on + 4)));
}
