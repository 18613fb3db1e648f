#pragma once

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

/// One row per period that has activity, oldest first.
std::vector<PeriodRow> periodRows(Database& database, Period period, const HistoryFilter& filter);

/// The `count` days with the most calls, busiest first (the earlier of two
/// days with the same calls first).
std::vector<PeriodRow> busiestDays(Database& database, int count, const HistoryFilter& filter);

/// The events in the filter's days, oldest first; with a node, the events of
/// that node and the runs that read its log (with only its reads).
std::vector<HistoryEvent> historyEvents(Database& database, const HistoryFilter& filter);
