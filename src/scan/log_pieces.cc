#include "scan/log_pieces.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "days/day_rule.h"

namespace {

/// The bytes looked at in one read.
constexpr std::size_t kWindowBytes = 64 * 1024;
/// A line longer than this is passed over as a place to cut: a connect line
/// is far shorter.
constexpr std::size_t kLongestLineLooked = 1024;

/// A byte the reader takes as text wherever it stands.
bool isText(char byte) { return byte != '\0' && byte != '\x1a' && byte != '\n' && byte != '\r'; }

/// Whether `line` (up to its carriage return) leaves the day rule in one
/// state whatever state it met.
bool setsTheDay(std::string_view line, Day runDate) {
  if (line.find_first_of(std::string_view("\0\x1a\n", 3)) != std::string_view::npos) return false;
  DayState state;
  dayOfLine(state, line, runDate);
  return state.day.has_value() && state.lastStamp != kNoStamp;
}

}  // namespace

std::optional<std::int64_t> nextPieceStart(InputFile& log, std::int64_t from, std::int64_t until,
                                           Day runDate) {
  std::vector<char> window(kWindowBytes);
  // Each window begins a byte before the first carriage return it looks at,
  // so that the byte before it is there too.
  std::int64_t at = std::max<std::int64_t>(from - 3, 0);
  while (at < until) {
    const std::size_t got = log.readAt(window.data(), window.size(), at);
    if (got < 4) return std::nullopt;
    const std::string_view bytes(window.data(), got);
    // The carriage returns from here on are looked at by the next window:
    // this one does not hold the two bytes after them, or the line after.
    std::size_t resume = got - 2;
    for (std::size_t cr = bytes.find('\r', 1); cr < got - 2; cr = bytes.find('\r', cr + 1)) {
      const std::size_t lineStart = cr + 2;
      const std::int64_t start = at + static_cast<std::int64_t>(lineStart);
      if (start >= until) return std::nullopt;
      if (start < from || bytes[cr + 1] != '\n' || !isText(bytes[cr - 1]) ||
          !isText(bytes[lineStart])) {
        continue;
      }
      const std::size_t lineEnd = bytes.find('\r', lineStart);
      if (lineEnd == std::string_view::npos) {
        if (got - lineStart < kLongestLineLooked) resume = cr;
        break;
      }
      if (lineEnd - lineStart > kLongestLineLooked) continue;
      if (setsTheDay(bytes.substr(lineStart, lineEnd - lineStart), runDate)) return start;
    }
    // The file ends in this window: a line after it is unfinished.
    if (got < window.size()) return std::nullopt;
    at += static_cast<std::int64_t>(resume) - 1;
  }
  return std::nullopt;
}
