/*
 * Reads the fixed-width dates and times of the system's texts and writes them in ISO form or as
 * mm-dd-yyyy. Two parsers, one for a plain date and one for a date after a weekday, both yield a
 * Date, and each public function pairs one of them with one way of writing it. Input of the wrong
 * shape or out of range gives an empty optional, never a partly read date.
 */
#include "stats/iso_dates.h"

#include <charconv>
#include <cstdio>

#include "calendar/calendar.h"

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

struct Date {
  int year, month, day;
};

std::string isoDate(const Date& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

/// The form of the system's date texts, mm-dd-yyyy.
std::string dateText(const Date& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month, date.day, date.year);
  return text;
}

/// A date text mm-dd-yyyy, its year by the window of its last two digits.
std::optional<Date> dateOfText(std::string_view date) {
  if (!separatorsAt(date, 10, '-')) return std::nullopt;
  auto month = digitsAt(date, 0, 2, 1, 12);
  auto day = digitsAt(date, 3, 2, 1, 31);
  // The first two digits of the year must be digits, but their value is not used: 12-21-1926 and
  // 12-21-2026 give the same Date, since fullYear sees 26 in both.
  auto century = digitsAt(date, 6, 2, 0, 99);
  auto year = digitsAt(date, 8, 2, 0, 99);
  if (!month || !day || !century || !year) return std::nullopt;
  return Date{static_cast<int>(fullYear(*year)), *month, *day};
}

constexpr std::string_view kWeekdaySeparator = ", ";

/// Where the date of a connect line's date field begins: after the weekday.
std::optional<std::size_t> connectDateBegin(std::string_view field) {
  std::size_t comma = field.find(kWeekdaySeparator);
  if (comma == std::string_view::npos) return std::nullopt;
  // In "Monday, 12-21-26" the comma is at 6 and the date begins at 8.
  return comma + kWeekdaySeparator.size();
}

/// The mm-dd-yy after the weekday of a connect line's date field.
std::optional<Date> dateOfConnectField(std::string_view field) {
  auto begin = connectDateBegin(field);
  if (!begin) return std::nullopt;
  std::string_view date = field.substr(*begin);
  // The date must fill the rest of the field, so trailing spaces or a year of four digits are
  // refused.
  if (!separatorsAt(date, 8, '-')) return std::nullopt;
  auto month = digitsAt(date, 0, 2, 1, 12);
  auto day = digitsAt(date, 3, 2, 1, 31);
  auto year = digitsAt(date, 6, 2, 0, 99);
  if (!month || !day || !year) return std::nullopt;
  return Date{static_cast<int>(fullYear(*year)), *month, *day};
}

}  // namespace

std::optional<std::string> isoDateTime(std::string_view date, std::string_view time) {
  auto read = dateOfText(date);
  // The time is checked for its shape here and for its ranges below; one bad part drops the date
  // as well.
  if (!read || !separatorsAt(time, 8, ':')) return std::nullopt;
  auto hour = digitsAt(time, 0, 2, 0, 23);
  auto minute = digitsAt(time, 3, 2, 0, 59);
  auto second = digitsAt(time, 6, 2, 0, 59);
  if (!hour || !minute || !second) return std::nullopt;
  char clock[32];
  std::snprintf(clock, sizeof clock, "T%02d:%02d:%02d", *hour, *minute, *second);
  return isoDate(*read) + clock;
}

std::optional<std::string> isoConnectDate(std::string_view field) {
  auto read = dateOfConnectField(field);
  if (!read) return std::nullopt;
  return isoDate(*read);
}

std::optional<std::string> calendarDate(std::string_view date) {
  auto read = dateOfText(date);
  if (!read) return std::nullopt;
  return dateText(*read);
}

std::optional<std::string> calendarConnectDate(std::string_view field) {
  auto read = dateOfConnectField(field);
  if (!read) return std::nullopt;
  // The begin can be dereferenced because dateOfConnectField has already found it in the same
  // field. The weekday and its separator are kept as they stand, and just the date is rewritten
  // with a full year.
  return std::string(field.substr(0, *connectDateBegin(field))) + dateText(*read);
}
