#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "days/day.h"
#include "history/history_queries.h"
#include "platform/database.h"

/// The charts of the history that the report shows: what each bar stands
/// for and its figure, ready to draw and to list beside the picture.

struct ChartBar {
  std::string label;  ///< under the bar: "21", "Dec", "07", "Mon", "28800"
  std::string name;   ///< in the list beside the chart: "2026-12-21"
  std::int64_t value = 0;
  std::string valueText;  ///< the figure as shown: "3", or the share "42.9%"
  /// Under the labels, from this bar on: the month of the days ("Dec 2026")
  /// or the year of the months ("2026"), at the first bar and where it
  /// changes; empty elsewhere.
  std::string group;
};

struct ChartSeries {
  std::string key;         ///< names the chart in the page: "days", "months", ...
  std::string title;       ///< "Calls per day, 2026-11-23 to 2026-12-23"
  std::string nameTitle;   ///< the heading of the list's names: "Day"
  std::string valueTitle;  ///< the heading of its figures: "Calls"
  std::vector<ChartBar> bars;
  /// The heading of the list's column of shares; none when empty (the bars'
  /// value texts are then their figures).
  std::string shareTitle;
};

/// The days the report covers: the last 31 days up to today, or up to --end;
/// from --begin when it is given.
struct ReportRange {
  Day first;
  Day last;
};

ReportRange reportRange(const HistoryFilter& filter, Day today);

/// Each day of `range` with its calls, 0 for a day `dayRows` does not hold.
ChartSeries dailyCalls(const std::vector<PeriodRow>& dayRows, ReportRange range);

/// The 24 months up to the one of `last` with their calls.
ChartSeries monthlyCalls(const std::vector<PeriodRow>& monthRows, Day last);

/// The range's activity by hour, calls by weekday and calls by speed class
/// (with each class's share of the calls), from the range's summed counts.
ChartSeries hourlyActivity(const DayCounts& counts, ReportRange range);
ChartSeries weekdayCalls(const DayCounts& counts, ReportRange range);
ChartSeries speedShares(const DayCounts& counts, ReportRange range);

/// The five charts of the report, in the order the page shows them, read
/// from the history for the filter's node (", Node 2" after their titles).
std::vector<ChartSeries> historyCharts(Database& database, const HistoryFilter& filter,
                                       ReportRange range);

/// The first day of the 24 months that end with the month of `last`.
Day firstDayOfMonths(Day last);
