#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "days/day_rule.h"
#include "scan/line_counts.h"
#include "text/pieces.h"

// The hour a line counts in, read from its time stamp: asked of every line,
// so kept where each way of adding up lines can inline it.

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// The first `length` bytes of `text` as a number, the first byte lowest.
inline constexpr std::uint64_t littleEndian(std::string_view text, std::size_t length) {
  std::uint64_t value = 0;
  for (std::size_t i = length; i > 0; --i) {
    value = value << 8 | static_cast<unsigned char>(text[i - 1]);
  }
  return value;
}

/// The eight bytes at `bytes` as a number, the first byte lowest.
inline std::uint64_t eightBytes(const char* bytes) {
  std::uint64_t value;
  std::memcpy(&value, bytes, sizeof value);
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
  return value;
}

/// Characters 1 to 12 decide whether the line's time stamp counts as activity:
/// the hour it counts in, or `kNoActivityHour` or more (below
/// `kNoActivityHour` * 2).
inline std::size_t activityHourOfShortLine(std::string_view line) {
  if (line.size() < 3 || line[2] != ':' || !isDigit(line[0]) || !isDigit(line[1])) {
    return kNoActivityHour;
  }
  if (line.size() > 6 && (characters(line, 6, 6) == "Signed" || characters(line, 6, 5) == "EVENT" ||
                          characters(line, 6, 3) == "Off")) {
    return kNoActivityHour;
  }
  const auto hour = static_cast<std::size_t>((line[0] - '0') * 10 + (line[1] - '0'));
  return hour > 23 ? kNoActivityHour : hour;
}

/// The hour that the first two characters of a time stamp stand for, indexed
/// by the two as a number (the first lowest), or `kNoActivityHour`. Only the
/// few entries of real hours are ever read, so the table stays in the cache.
inline constexpr auto kHourOfDigits = [] {
  std::array<std::uint8_t, 1u << 16> hours{};
  hours.fill(static_cast<std::uint8_t>(kNoActivityHour));
  for (unsigned hour = 0; hour < 24; ++hour) {
    hours[('0' + hour / 10) | ('0' + hour % 10) << 8] = static_cast<std::uint8_t>(hour);
  }
  return hours;
}();

/// The minute that the two characters of a time stamp after its colon stand
/// for, indexed as `kHourOfDigits` is, or `kNoMinute`: 60 and more, its top
/// bit set.
inline constexpr std::uint8_t kNoMinute = 0xFF;
inline constexpr auto kMinuteOfDigits = [] {
  std::array<std::uint8_t, 1u << 16> minutes{};
  minutes.fill(kNoMinute);
  for (unsigned minute = 0; minute < 60; ++minute) {
    minutes[('0' + minute / 10) | ('0' + minute % 10) << 8] = static_cast<std::uint8_t>(minute);
  }
  return minutes;
}();

inline constexpr std::uint64_t kSignedText = littleEndian("Signed", 6);
inline constexpr std::uint64_t kEventText = littleEndian("EVENT", 5);
inline constexpr std::uint64_t kOffText = littleEndian("Off", 3);

/// What the first characters of a line tell the walk over a block: the hour
/// it counts in (`activityHour`), and its time stamp as the day rule reads it
/// (`stampOf`): minutes after midnight, or `kNoStamp` where the line has
/// none. Both come from the same loads and lookups, joined without
/// branches; a walk that keeps no history drops the stamp unread.
struct LineHead {
  std::size_t hour;
  int stamp;
};

[[gnu::always_inline]] inline LineHead lineHead(std::string_view line) {
  if (line.size() < 12) [[unlikely]]
    return {activityHourOfShortLine(line), stampOf(line)};
  const std::uint64_t head = eightBytes(line.data());            // characters 1 to 8
  const std::uint64_t text = eightBytes(line.data() + 4) >> 16;  // characters 7 to 12
  const unsigned hour = kHourOfDigits[head & 0xFFFF];
  const unsigned colon = unsigned{(head >> 16 & 0xFF) == ':'};
  const unsigned counts = colon & (text != kSignedText) & ((text & 0xFF'FFFF'FFFF) != kEventText) &
                          ((text & 0xFF'FFFF) != kOffText);
  // No hour (24), no minute (its top bit set) or no colon each take the
  // minutes past a day's, which are no stamp. (A select of kNoStamp there
  // costs less than making it of the bits.)
  const unsigned minute = kMinuteOfDigits[head >> 24 & 0xFFFF];
  const auto minutes =
      static_cast<int>(hour * 60 + minute + ((minute & 0x80) << 4) + ((colon ^ 1u) << 11));
  const int stamp = minutes < 24 * 60 ? minutes : kNoStamp;
  return {hour | ((std::size_t{counts} - 1) & kNoActivityHour), stamp};
}

/// The hour `line` counts in, or `kNoActivityHour` or more (below
/// `kNoActivityHour` * 2). Inlined wherever lines are added up: called for
/// every line, it is no bigger than its call.
[[gnu::always_inline]] inline std::size_t activityHour(std::string_view line) {
  return lineHead(line).hour;
}
