#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "days/day.h"
#include "days/day_counts.h"
#include "history/history_store.h"
#include "platform/database.h"

/// What tallix-stats asks of the history, read under SQLite's own locking
/// from a database it never writes.

/// Opens the history at `path` for reading only: never created, never
/// written. Throws `DatabaseError`: unavailable for a missing file (its reason
/// says so), a layout of a later version or one a run of tallix has yet to
/// bring up to date; not valid for a file that is not a history of ours
/// (`checkLayoutIsOurs`) or that SQLite reads as not a database.
Database openHistoryForReading(FileSystem& files, const std::string& path,
                               int busyWaitMilliseconds = kHistoryBusyWaitMilliseconds);

enum class Period { kDay, kMonth, kYear };

/// Which part of the history a query reads; every part when nothing is set.
struct HistoryFilter {
  std::optional<int> node;
  std::optional<Day> begin;  ///< the first day, inclusive
  std::optional<Day> end;    ///< the last day, inclusive
};

/// One period's counts, over the nodes and days of the filter.
struct PeriodRow {
  /// "2026-12-21", "2026-12" or "2026".
  std::string period;
  DayCounts counts;
  /// The days of the period within the filter's range: the divisor of the
  /// usage percentage.
  int days = 0;

  bool operator==(const PeriodRow&) const = default;
};

/// Minutes logged as a share of the period's minutes (1440 a day), in percent.
/// Over several nodes it can pass 100, as the display file's percentage can.
double usagePercent(const PeriodRow& row);

/// One row per period that has activity, oldest first. Sums that would pass
/// the largest count stay at it (`kLargestCount`).
std::vector<PeriodRow> periodRows(Database& database, Period period, const HistoryFilter& filter);

/// The `count` days with the most calls, busiest first (the earlier of two
/// days with the same calls first).
std::vector<PeriodRow> busiestDays(Database& database, int count, const HistoryFilter& filter);

/// The first and the last day the history holds, over every node; nothing
/// when it holds no day.
struct HistoryDays {
  Day first;
  Day last;
};
std::optional<HistoryDays> historyDays(Database& database);

/// The filter with its begin and end brought within the history's days, so
/// that a range drawn or summed day by day costs no more than the history's
/// own days: an earlier begin becomes the first day, a later end the last.
/// A range that holds none of the history's days becomes its first day
/// alone. What is not given stays so.
HistoryFilter withinHistory(const HistoryFilter& filter, const std::optional<HistoryDays>& days);

/// Each event in the filter's days, oldest first, handed to `each` as it is
/// read; with a node, the events of that node and the runs that read its
/// log (with only its reads).
void forEachHistoryEvent(Database& database, const HistoryFilter& filter,
                         const std::function<void(const HistoryEvent&)>& each);

/// The same events, all together.
std::vector<HistoryEvent> historyEvents(Database& database, const HistoryFilter& filter);
