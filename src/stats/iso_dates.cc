#include "stats/iso_dates.h"

#include <charconv>
#include <cstdio>

#include "calendar/calendar.h"
#include "days/day.h"

namespace {

/// The number of exactly `digits` decimal digits at `first`, within [low, high].
std::optional<int> digitsAt(std::string_view text, std::size_t first, std::size_t digits, int low,
                            int high) {
  // Tested before the pointer is formed, so from_chars cannot read past the text.
  if (first + digits > text.size()) return std::nullopt;
  int value = 0;
  const char* begin = text.data() + first;
  auto [end, error] = std::from_chars(begin, begin + digits, value);
  // The end must be reached: "3-" stops after one digit and is refused. from_chars does accept a
  // minus sign, but "-1" then falls below the lower bounds of 0 and 1 used here. A leading space
  // or plus is an error.
  if (error != std::errc{} || end != begin + digits || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

bool separatorsAt(std::string_view text, std::size_t length, char separator) {
  // The length comes first, so the two indexes exist. Places 2 and 5 fit mm-dd-yyyy, mm-dd-yy and
  // hh:mm:ss alike.
  return text.size() == length && text[2] == separator && text[5] == separator;
}

/// The form of the system's date texts, mm-dd-yyyy.
std::string dateText(Day day) {
  char text[32];
  std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(day.month()),
                static_cast<unsigned>(day.day()), static_cast<int>(day.year()));
  return text;
}

/// A date text mm-dd-yyyy, its year by the window of its last two digits,
/// where it names a real day.
std::optional<Day> dayOfText(std::string_view date) {
  if (!separatorsAt(date, 10, '-')) return std::nullopt;
  auto month = digitsAt(date, 0, 2, 1, 12);
  auto day = digitsAt(date, 3, 2, 1, 31);
  auto century = digitsAt(date, 6, 2, 0, 99);
  auto year = digitsAt(date, 8, 2, 0, 99);
  if (!month || !day || !century || !year) return std::nullopt;
  const Day read{std::chrono::year(static_cast<int>(fullYear(*year))),
                 std::chrono::month(static_cast<unsigned>(*month)),
                 std::chrono::day(static_cast<unsigned>(*day))};
  if (!read.ok()) return std::nullopt;
  return read;
}

/// The weekday and its ", " before a connect line's date, as the field's
/// places are read.
constexpr std::size_t kWeekdayLength = 5;

}  // namespace

std::optional<std::string> isoDateTime(std::string_view date, std::string_view time) {
  auto read = dayOfText(date);
  if (!read || !separatorsAt(time, 8, ':')) return std::nullopt;
  auto hour = digitsAt(time, 0, 2, 0, 23);
  auto minute = digitsAt(time, 3, 2, 0, 59);
  auto second = digitsAt(time, 6, 2, 0, 59);
  if (!hour || !minute || !second) return std::nullopt;
  char clock[32];
  std::snprintf(clock, sizeof clock, "T%02d:%02d:%02d", *hour, *minute, *second);
  return isoText(*read) + clock;
}

std::optional<std::string> isoConnectDate(std::string_view field) {
  auto read = connectDateOf(field);
  if (!read) return std::nullopt;
  return isoText(*read);
}

std::optional<std::string> calendarDate(std::string_view date) {
  auto read = dayOfText(date);
  if (!read) return std::nullopt;
  return dateText(*read);
}

std::optional<std::string> calendarConnectDate(std::string_view field) {
  auto read = connectDateOf(field);
  if (!read) return std::nullopt;
  return std::string(field.substr(0, kWeekdayLength)) + dateText(*read);
}
