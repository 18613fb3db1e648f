#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The dates of the state file as the calendar reads them: in ISO 8601 for
/// readers other than people, and with four-digit years for people. Each
/// gives nothing for a text that does not read as a real day of its form
/// (no 02-30); a connect line's date field is read as the day rule reads it
/// (`connectDateOf`), so that a range the history dates is the range shown.
/// The year is the one the calendar reads, from the last two digits in the
/// window of date texts: a start that older runs stamped with "19" before a
/// connect line's two year digits, 12-21-1926, counts as 2026.

/// A date text (mm-dd-yyyy) and a time text (hh:mm:ss) as yyyy-mm-ddThh:mm:ss.
std::optional<std::string> isoDateTime(std::string_view date, std::string_view time);

/// The date of a connect line's date field ("Mon, 12-21-26", mm-dd-yy after
/// the weekday) as yyyy-mm-dd, its year in the window of date texts.
std::optional<std::string> isoConnectDate(std::string_view field);

/// A date text (mm-dd-yyyy) with the year the calendar reads: 12-21-1926 as
/// 12-21-2026.
std::optional<std::string> calendarDate(std::string_view date);

/// A connect line's date field with the year the calendar reads:
/// "Mon, 12-21-26" as "Mon, 12-21-2026".
std::optional<std::string> calendarConnectDate(std::string_view field);
