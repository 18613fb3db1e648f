#include "maintenance/pending_reset.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

constexpr std::string_view kTitle = "TALLIX pending reset ";
/// "B mm-dd-yyyy hh:mm:ss nnn nnn U\n" after the title.
constexpr std::size_t kLength = kTitle.size() + 32;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// Whether `text` has a digit wherever `pattern` has a 9 and the same
/// character everywhere else.
bool matches(std::string_view text, std::string_view pattern) {
  return std::ranges::equal(text, pattern,
                            [](char c, char p) { return p == '9' ? isDigit(c) : c == p; });
}

/// The number of three digits that `text` holds.
int threeDigits(std::string_view text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

LogsStillThere logsStillThere(const PendingReset& reset) {
  if (reset.nextUntouched || reset.nextNode > reset.logCount)
    return {.first = reset.nextNode, .perhaps = std::nullopt};
  if (reset.kind == PendingReset::Kind::kDeletion)
    return {.first = reset.nextNode + 1, .perhaps = std::nullopt};
  return {.first = reset.nextNode + 1, .perhaps = reset.nextNode};
}

std::string encodePendingReset(const PendingReset& reset) {
  char line[64];
  std::snprintf(line, sizeof line, "%c %.10s %.8s %03d %03d %c\n", static_cast<char>(reset.kind),
                reset.date.c_str(), reset.time.c_str(), reset.logCount, reset.nextNode,
                reset.nextUntouched ? 'U' : 'M');
  return std::string(kTitle) + line;
}

std::optional<PendingReset> decodePendingReset(std::string_view bytes) {
  if (bytes.size() != kLength || !bytes.starts_with(kTitle)) return std::nullopt;
  const std::string_view fields = bytes.substr(kTitle.size());
  const char kind = fields[0];
  const char cut = fields[30];
  if ((kind != 'B' && kind != 'D') || (cut != 'U' && cut != 'M') || fields[31] != '\n' ||
      !matches(fields.substr(1, 29), " 99-99-9999 99:99:99 999 999 ")) {
    return std::nullopt;
  }
  PendingReset reset;
  reset.kind = static_cast<PendingReset::Kind>(kind);
  reset.date = fields.substr(2, 10);
  reset.time = fields.substr(13, 8);
  reset.logCount = threeDigits(fields.substr(22, 3));
  reset.nextNode = threeDigits(fields.substr(26, 3));
  reset.nextUntouched = cut == 'U';
  if (reset.logCount < 1 || reset.logCount > 255) return std::nullopt;
  if (reset.nextNode < 1 || reset.nextNode > reset.logCount + 1) return std::nullopt;
  return reset;
}
