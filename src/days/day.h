#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

/// A calendar day of the history, and its texts.
using Day = std::chrono::year_month_day;

/// "2026-12-21": how the history stores and shows a day.
std::string isoText(Day day);

/// The day of an ISO date text "yyyy-mm-dd" that names a real day; nothing
/// for any other text.
std::optional<Day> dayOfIsoText(std::string_view text);

/// The day of the system's date text "mm-dd-yyyy" (a real four-digit year);
/// nothing when it is not a real day.
std::optional<Day> dayOfDateText(std::string_view text);

/// The date of a connect line's date field, the 13 characters after its first
/// "bps on " ("Mon, 12-21-26"): characters 6-7 the month, 9-10 the day, 12-13
/// the year (91 to 99 in the 1900s, 00 to 90 in the 2000s), where they make a
/// real date; nothing where they do not ("Mon, 02-30-26"). The one reading of
/// the field: the day rule dates lines by it, tallix-stats shows TALLIX.DAT's
/// date range by it.
std::optional<Day> connectDateOf(std::string_view field);

/// The day after `day`.
Day nextDay(Day day);
