/*
 * Turns date texts into a running day count, from which weekdays and elapsed minutes follow.
 * Fields are cut out by position, and dayCount joins them into one number in which consecutive
 * dates differ by 1. Callers pass their own step, which a month below 1 carries out in the Error.
 */
#include "calendar/calendar.h"

#include <cmath>

#include "errors/error.h"
#include "errors/steps.h"
#include "text/numeric_value.h"
#include "text/pieces.h"

namespace {

// Days the months before month m have beyond 28 each, two digits a month.
constexpr std::string_view kMonthOffsets = "000303060811131619212426";
// Seven 9-character slots; slot 0 is the weekday of day counts divisible by 7.
constexpr std::string_view kWeekdayNames =
    "Friday   Saturday Sunday   Monday   Tuesday  WednesdayThursday ";

std::string_view lastCharacters(std::string_view text, std::size_t count) {
  return count >= text.size() ? text : text.substr(text.size() - count);
}

long monthOffset(long month, int step) {
  if (month < 1) throw Error{error_code::kIllegalValue, step};
  // A month above 12 is not refused: it adds no offset, while dayCount still adds 28 days for each
  // month before it.
  if (month > 12) return 0;
  return fieldValue(kMonthOffsets.substr(static_cast<std::size_t>(2 * (month - 1)), 2));
}

long dayCount(long month, long day, long year, int step) {
  // 02-29-1996 gives 728540 + 498 + 28 + 3 + 29 = 729098, and 03-01-1996 gives 729099 with the
  // leap day added below.
  long count = 365 * year + static_cast<long>(std::floor((year - 1) / 4.0)) + 28 * (month - 1) +
               monthOffset(month, step) + day;
  if (month > 2 && year % 4 == 0) ++count;
  return count;
}

/// Minutes since midnight of a time text: hours (characters 1-2) and minutes (4-5).
long minuteOfDay(std::string_view time) {
  return fieldValue(characters(time, 0, 2)) * 60 + fieldValue(characters(time, 3, 2));
}

}  // namespace

long fullYear(long twoDigitYear) {
  return twoDigitYear > 90 ? 1900 + twoDigitYear : 2000 + twoDigitYear;
}

long dayNumber(std::string_view date) {
  long month = fieldValue(characters(date, 0, 2));
  long day = fieldValue(characters(date, 3, 2));
  long yy = fieldValue(lastCharacters(date, 2));
  return dayCount(month, day, fullYear(yy), step::kDayNumberMonthLookup);
}

std::string weekdayName(std::string_view date) {
  long month = fieldValue(characters(date, 0, 2));
  long day = fieldValue(characters(date, 3, 2));
  long year = fieldValue(lastCharacters(date, 4));
  // Within these years every fourth is a leap year, as dayCount assumes. The test comes first, so
  // a bad month in another year gives "" and does not throw.
  if (year < 1901 || year > 2099) return "";
  long count = dayCount(month, day, year, step::kWeekdayMonthLookup);
  // The remainder, 0 to 6: 729099 is 7 * 104157, so 03-01-1996 is slot 0, Friday.
  long slot = count - 7 * static_cast<long>(std::floor(count / 7.0));
  return std::string(kWeekdayNames.substr(static_cast<std::size_t>(slot) * 9, 9));
}

long elapsedMinutes(std::string_view startDate, std::string_view startTime, std::string_view today,
                    std::string_view now) {
  long days = dayNumber(today) - dayNumber(startDate);
  // From 12-31-1999 23:50 to 01-01-2000 00:10 this is 1440 + 10 - 1430 = 20.
  return days * 1440 + minuteOfDay(now) - minuteOfDay(startTime);
}
