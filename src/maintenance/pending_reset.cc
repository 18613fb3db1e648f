#include "maintenance/pending_reset.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <system_error>

namespace {

constexpr std::string_view kTitle = "TALLIX pending reset ";
/// The earlier form: "B mm-dd-yyyy hh:mm:ss nnn nnn U\n" after the title.
constexpr std::size_t kEarlierLength = kTitle.size() + 32;
/// The present form: "v2 " after the title, the earlier form's fields, then
/// what is noted of the next node's log: " N device inode length tt tail\n",
/// the numbers of 20 places ("-" where unknown), the tail's length of 2 and
/// its bytes in hexadecimal, filled out with "-".
constexpr std::string_view kVersion = "v2 ";
constexpr std::size_t kNumberPlaces = 20;
constexpr std::size_t kTailPlaces = 2 * NotedLog::kTailBytes;
constexpr std::size_t kPresentLength =
    kTitle.size() + kVersion.size() + 31 + 2 + 3 * (1 + kNumberPlaces) + 3 + 1 + kTailPlaces + 1;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// Whether `text` has a digit wherever `pattern` has a 9 and the same
/// character everywhere else.
bool matches(std::string_view text, std::string_view pattern) {
  return std::ranges::equal(text, pattern,
                            [](char c, char p) { return p == '9' ? isDigit(c) : c == p; });
}

/// The number that the digits of `text` hold; nothing unless every place is
/// a digit and it fits.
std::optional<std::uint64_t> digits(std::string_view text) {
  if (text.empty() || !std::ranges::all_of(text, isDigit)) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

/// The number of three digits that `text` holds.
int threeDigits(std::string_view text) { return static_cast<int>(digits(text).value_or(0)); }

std::string numberField(std::optional<std::uint64_t> value) {
  if (!value) return std::string(kNumberPlaces, '-');
  char field[kNumberPlaces + 1];
  std::snprintf(field, sizeof field, "%020llu", static_cast<unsigned long long>(*value));
  return field;
}

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

/// The fields the two forms share, after the title (and the version).
std::optional<PendingReset> decodeProgress(std::string_view fields) {
  const char kind = fields[0];
  const char cut = fields[30];
  if ((kind != 'B' && kind != 'D') || (cut != 'U' && cut != 'M') ||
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

/// What the present form notes of the next node's log, after the progress:
/// " N device inode length tt tail\n".
bool decodeNoted(std::string_view fields, PendingReset& reset) {
  using Noted = PendingReset::Noted;
  const char noted = fields[1];
  if (fields[0] != ' ' || (noted != '-' && noted != 'A' && noted != 'L')) return false;
  reset.noted = static_cast<Noted>(noted);
  std::string_view rest = fields.substr(2);
  std::optional<std::uint64_t> numbers[3];
  for (std::optional<std::uint64_t>& number : numbers) {
    if (rest[0] != ' ') return false;
    const std::string_view field = rest.substr(1, kNumberPlaces);
    if (field != std::string(kNumberPlaces, '-')) {
      number = digits(field);
      if (!number) return false;
    }
    rest.remove_prefix(1 + kNumberPlaces);
  }
  const std::optional<std::uint64_t> tailLength = digits(rest.substr(1, 2));
  if (rest[0] != ' ' || rest[3] != ' ' || rest.back() != '\n' || !tailLength ||
      *tailLength > NotedLog::kTailBytes) {
    return false;
  }
  const std::string_view hex = rest.substr(4, kTailPlaces);
  std::string tail;
  for (std::size_t i = 0; i < kTailPlaces; i += 2) {
    if (i < 2 * *tailLength) {
      const int high = hexValue(hex[i]);
      const int low = hexValue(hex[i + 1]);
      if (high < 0 || low < 0) return false;
      tail.push_back(static_cast<char>(high * 16 + low));
    } else if (hex[i] != '-' || hex[i + 1] != '-') {
      return false;
    }
  }
  if (reset.noted != Noted::kLog) return true;
  // A noted log has its length, and an identity whole or not at all.
  if (!numbers[2] || numbers[2] > static_cast<std::uint64_t>(INT64_MAX) ||
      numbers[0].has_value() != numbers[1].has_value() || *numbers[2] < *tailLength) {
    return false;
  }
  if (numbers[0])
    reset.nextLog.identity = FileIdentity{.device = *numbers[0], .inode = *numbers[1]};
  reset.nextLog.length = static_cast<std::int64_t>(*numbers[2]);
  reset.nextLog.tail = std::move(tail);
  return true;
}

}  // namespace

bool isTheNotedLog(const NotedLog& noted, const StandingLog& standing) {
  if (noted.identity && standing.identity && *noted.identity != *standing.identity) return false;
  return standing.length >= noted.length && standing.bytesAtTheTail == noted.tail;
}

LogsStillThere logsStillThere(const PendingReset& reset) {
  if (reset.nextUntouched || reset.nextNode > reset.logCount)
    return {.first = reset.nextNode, .perhaps = std::nullopt};
  if (reset.kind == PendingReset::Kind::kDeletion)
    return {.first = reset.nextNode + 1, .perhaps = std::nullopt};
  return {.first = reset.nextNode + 1, .perhaps = reset.nextNode};
}

std::string encodePendingReset(const PendingReset& reset) {
  using Noted = PendingReset::Noted;
  char line[64];
  std::snprintf(line, sizeof line, "%c %.10s %.8s %03d %03d %c", static_cast<char>(reset.kind),
                reset.date.c_str(), reset.time.c_str(), reset.logCount, reset.nextNode,
                reset.nextUntouched ? 'U' : 'M');
  const bool logNoted = reset.noted == Noted::kLog;
  const NotedLog& log = reset.nextLog;
  std::string text = std::string(kTitle) + std::string(kVersion) + line;
  text += ' ';
  text += static_cast<char>(reset.noted);
  const auto identity = logNoted ? log.identity : std::nullopt;
  text += ' ' + numberField(identity ? std::optional(identity->device) : std::nullopt);
  text += ' ' + numberField(identity ? std::optional(identity->inode) : std::nullopt);
  text += ' ' + numberField(logNoted ? std::optional(static_cast<std::uint64_t>(log.length))
                                     : std::nullopt);
  const std::string_view tail =
      logNoted ? std::string_view(log.tail).substr(0, NotedLog::kTailBytes) : std::string_view();
  char tailLength[4];
  std::snprintf(tailLength, sizeof tailLength, "%02zu", tail.size());
  text += ' ' + std::string(tailLength) + ' ';
  for (unsigned char c : tail) {
    constexpr std::string_view kHex = "0123456789abcdef";
    text += kHex[c >> 4];
    text += kHex[c & 15];
  }
  text.append(kTailPlaces - 2 * tail.size(), '-');
  text += '\n';
  return text;
}

std::optional<PendingReset> decodePendingReset(std::string_view bytes) {
  if (!bytes.starts_with(kTitle)) return std::nullopt;
  if (bytes.size() == kEarlierLength) {
    const std::string_view fields = bytes.substr(kTitle.size());
    if (fields[31] != '\n') return std::nullopt;
    return decodeProgress(fields);
  }
  if (bytes.size() != kPresentLength || bytes.substr(kTitle.size(), kVersion.size()) != kVersion) {
    return std::nullopt;
  }
  const std::string_view fields = bytes.substr(kTitle.size() + kVersion.size());
  std::optional<PendingReset> reset = decodeProgress(fields);
  if (!reset || !decodeNoted(fields.substr(31), *reset)) return std::nullopt;
  return reset;
}
