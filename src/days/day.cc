/*
 * Turns days into ISO text and three date layouts back into days. The readers pick out digit
 * groups by position with digits() and hand them to realDay(), so a missing group and an
 * impossible date both come out as nothing.
 */
#include "days/day.h"

#include <charconv>
#include <cstdio>

#include "calendar/calendar.h"

namespace {

/// The number written by exactly the `count` characters at `first`, all digits.
std::optional<int> digits(std::string_view text, std::size_t first, std::size_t count) {
  if (first + count > text.size()) return std::nullopt;
  int value = 0;
  const char* begin = text.data() + first;
  auto [end, error] = std::from_chars(begin, begin + count, value);
  // from_chars stops early at a non-digit but takes a minus sign, so "1x" fails on its end and
  // "-5" on its first character.
  if (error != std::errc{} || end != begin + count || *begin == '-' || *begin == '+') {
    return std::nullopt;
  }
  return value;
}

std::optional<Day> realDay(std::optional<int> year, std::optional<int> month,
                           std::optional<int> day) {
  if (!year || !month || !day) return std::nullopt;
  const Day read{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                 std::chrono::day(static_cast<unsigned>(*day))};
  if (!read.ok()) return std::nullopt;
  return read;
}

}  // namespace

std::string isoText(Day day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return text;
}

std::optional<Day> dayOfIsoText(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  return realDay(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
}

std::optional<Day> dayOfDateText(std::string_view text) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return std::nullopt;
  return realDay(digits(text, 6, 4), digits(text, 0, 2), digits(text, 3, 2));
}

std::optional<Day> connectDateOf(std::string_view field) {
  // In "Mon, 12-21-26" the month stands at offset 5, the day at 8 and the year at 11. The year is
  // read first because fullYear needs a value.
  const std::optional<int> year = digits(field, 11, 2);
  if (!year) return std::nullopt;
  return realDay(static_cast<int>(fullYear(*year)), digits(field, 5, 2), digits(field, 8, 2));
}

Day nextDay(Day day) {
  // Within a month, without the calendar's sums: where stamps pass midnight
  // line after line this is the day rule's common step.
  if (day.ok() && day.day() < std::chrono::day{28}) {
    // Every month has at least 28 days, so a day of 27 or less plus one stays within it.
    return Day{day.year(), day.month(), day.day() + std::chrono::days(1)};
  }
  // Counting in days carries over month and year ends: 2026-02-28 gives 2026-03-01.
  return Day{std::chrono::sys_days(day) + std::chrono::days(1)};
}
