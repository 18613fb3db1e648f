#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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

/// The same for any line: from 12 characters on, with two loads, a lookup and
/// compares joined without branches, since the kinds of lines come in no
/// order that a branch could predict. Inlined wherever lines are added up:
/// called for every line, it is no bigger than its call.
[[gnu::always_inline]] inline std::size_t activityHour(std::string_view line) {
  if (line.size() < 12) return activityHourOfShortLine(line);
  const std::uint64_t head = eightBytes(line.data());            // characters 1 to 8
  const std::uint64_t text = eightBytes(line.data() + 4) >> 16;  // characters 7 to 12
  const std::size_t hour = kHourOfDigits[head & 0xFFFF];
  // Joined with & on whole numbers, where && would branch on each.
  const unsigned counts = unsigned{(head >> 16 & 0xFF) == ':'} &
                          (text != littleEndian("Signed", 6)) &
                          ((text & 0xFF'FFFF'FFFF) != littleEndian("EVENT", 5)) &
                          ((text & 0xFF'FFFF) != littleEndian("Off", 3));
  // Moved past the hours by a mask: a conditional here comes out as a branch.
  return hour | ((std::size_t{counts} - 1) & kNoActivityHour);
}
