#include "stats/iso_dates.h"

#include <charconv>
#include <cstdio>

#include "calendar/calendar.h"

namespace {

/// The number of exactly `digits` decimal digits at `first`, within [low, high].
std::optional<int> digitsAt(std::string_view text, std::size_t first, std::size_t digits, int low,
                            int high) {
  if (first + digits > text.size()) return std::nullopt;
  int value = 0;
  const char* begin = text.data() + first;
  auto [end, error] = std::from_chars(begin, begin + digits, value);
  if (error != std::errc{} || end != begin + digits || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

bool separatorsAt(std::string_view text, std::size_t length, char separator) {
  return text.size() == length && text[2] == separator && text[5] == separator;
}

std::string isoDate(int year, int month, int day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

}  // namespace

std::optional<std::string> isoDateTime(std::string_view date, std::string_view time) {
  if (!separatorsAt(date, 10, '-') || !separatorsAt(time, 8, ':')) return std::nullopt;
  auto month = digitsAt(date, 0, 2, 1, 12);
  auto day = digitsAt(date, 3, 2, 1, 31);
  auto century = digitsAt(date, 6, 2, 0, 99);
  auto year = digitsAt(date, 8, 2, 0, 99);
  auto hour = digitsAt(time, 0, 2, 0, 23);
  auto minute = digitsAt(time, 3, 2, 0, 59);
  auto second = digitsAt(time, 6, 2, 0, 59);
  if (!month || !day || !century || !year || !hour || !minute || !second) return std::nullopt;
  char clock[32];
  std::snprintf(clock, sizeof clock, "T%02d:%02d:%02d", *hour, *minute, *second);
  return isoDate(static_cast<int>(fullYear(*year)), *month, *day) + clock;
}

std::optional<std::string> isoConnectDate(std::string_view field) {
  constexpr std::string_view kWeekdaySeparator = ", ";
  std::size_t comma = field.find(kWeekdaySeparator);
  if (comma == std::string_view::npos) return std::nullopt;
  std::string_view date = field.substr(comma + kWeekdaySeparator.size());
  if (!separatorsAt(date, 8, '-')) return std::nullopt;
  auto month = digitsAt(date, 0, 2, 1, 12);
  auto day = digitsAt(date, 3, 2, 1, 31);
  auto year = digitsAt(date, 6, 2, 0, 99);
  if (!month || !day || !year) return std::nullopt;
  return isoDate(static_cast<int>(fullYear(*year)), *month, *day);
}
