#pragma once

#include <optional>
#include <string>
#include <vector>

#include "history/history_queries.h"

/// The history's periods as tallix-stats shows them: one row per period.

/// What the rows are: their period, the filter they were read with, and for
/// the busiest days how many were asked for.
struct PeriodQuery {
  Period period = Period::kDay;
  HistoryFilter filter;
  std::optional<int> top;
};

/// A grid for a terminal of each period's calls, counters (every counter of
/// kDayColumns, the minutes logged among them) and usage: the figures of the
/// display file's box (the speeds, weekdays and hours are in the JSON and the
/// CSV).
std::string periodTable(const PeriodQuery& query, const std::vector<PeriodRow>& rows);

/// {"json_version": 1, "period": ..., "node": ..., "begin": ..., "end": ...,
/// "rows": [...]}, and "top" for the busiest days.
std::string periodJson(const PeriodQuery& query, const std::vector<PeriodRow>& rows);

/// A header row and one row per period, every count in its own column.
std::string periodCsv(const PeriodQuery& query, const std::vector<PeriodRow>& rows);
