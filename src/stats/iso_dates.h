#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The dates of the state file in ISO 8601, for readers other than people.
/// Each gives nothing for a text that does not read as a date of its form.

/// A date text (mm-dd-yyyy) and a time text (hh:mm:ss) as yyyy-mm-ddThh:mm:ss.
/// The year is the one the calendar reads, from the last two digits in the
/// window of date texts: a start stamped from a connect line carries "19"
/// before the line's two year digits, and 12-21-1926 counts as 2026.
std::optional<std::string> isoDateTime(std::string_view date, std::string_view time);

/// The date of a connect line's date field ("Mon, 12-21-26", mm-dd-yy after
/// the weekday) as yyyy-mm-dd, its year in the window of date texts.
std::optional<std::string> isoConnectDate(std::string_view field);
