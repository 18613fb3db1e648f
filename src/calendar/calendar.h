#pragma once

#include <string>
#include <string_view>

/// Day numbers, weekday names and elapsed minutes of date texts (mm-dd-yyyy)
/// and time texts (hh:mm:ss). Only the character positions named below are read.

/// The year of a two-digit year in the window of date texts: 91 to 99 give
/// 1991 to 1999, 00 to 90 give 2000 to 2090.
long fullYear(long twoDigitYear);

/// The day count of a date text with a two-digit year window: the last two
/// characters 91 to 99 give 1991 to 1999, 00 to 90 give 2000 to 2090.
/// Throws 5 (at the day number's own step) for a month below 1.
long dayNumber(std::string_view date);

/// The 9-character weekday name ("Sunday   "), or "" outside 1901 to 2099;
/// the year is the last four characters. Throws 5 for a month below 1.
std::string weekdayName(std::string_view date);

/// The minutes between the start (date and time texts) and now, counting the
/// hours and minutes of both time texts; negative when the start lies ahead.
/// Throws 5 for a month below 1 in either date.
long elapsedMinutes(std::string_view startDate, std::string_view startTime, std::string_view today,
                    std::string_view now);
