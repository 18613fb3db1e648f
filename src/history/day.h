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

/// The day after `day`.
Day nextDay(Day day);
