#pragma once

#include <string>
#include <string_view>

#include "config/config.h"
#include "records/records.h"

/// Which speed classes a local logon counts in, from the digits 0, 1 and 2 of
/// the configuration's option line.
struct LocalLogonClasses {
  bool class2 = false;   ///< "0": shown as 2400 bps
  bool class4 = false;   ///< "1": shown as 14400 bps
  bool class10 = false;  ///< "2": shown as 28800 bps
};

LocalLogonClasses localLogonClassesOf(const Config& config);

/// Whether a connect line leaves a date range with the start `fromDate` as it
/// is: one begun with a weekday's date, or an empty one (after a reset); any
/// other text gives way to the next connect line.
bool dateRangeStays(const std::string& fromDate);

/// Adds what one log line contributes to `totals` and `tallies` and moves the
/// date range. Returns true when the line began the date range (`fromDate`
/// was taken from it), so that the caller stamps `startDateOf(totals.fromDate)`
/// when that is not empty.
bool classifyLine(std::string_view line, const LocalLogonClasses& localLogons, RunTotals& totals,
                  NodeTallies& tallies);

/// The start date mm-dd-yyyy built from a date field "Mon, 01-02-95", its
/// century as the calendar reads the two year digits (01-02-1995; 2026 for 26);
/// empty when its month (characters 6 to 7) reads below 1, which makes no stamp.
std::string startDateOf(std::string_view fromDate);
