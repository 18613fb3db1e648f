#pragma once

#include <optional>
#include <string>
#include <vector>

#include "days/day.h"
#include "days/day_counts.h"
#include "history/history_store.h"

/// One day of the history in a dozen plain lines, for the sysop's mail:
/// what cron sends once a day.

struct DaySummary {
  std::string bbsName;  ///< code page 437, as TALLIX.CFG names the board
  std::optional<int> node;
  Day day;
  DayCounts counts;  ///< the day's, over the nodes the summary covers
  /// The average calls a day over the `averageDays` days before it (at
  /// most 30: as many as the history holds); none when it holds none.
  double averageCalls = 0;
  int averageDays = 0;
  /// The day's events, oldest first.
  std::vector<HistoryEvent> events;
};

/// The summary's lines: the board and the day, the calls against the
/// average, each counter, the busiest hour and the day's events.
std::string summaryText(const DaySummary& summary);
