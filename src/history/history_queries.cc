#include "history/history_queries.h"

#include <algorithm>

#include "days/day_columns.h"
#include "history/board_days.h"
#include "history/schema.h"

namespace {

using std::chrono::sys_days;

std::string countColumns() {
  std::string list;
  for (const DayColumn& column : kDayColumns) {
    list += ", ";
    list += column.name;
  }
  return list;
}

/// The filter's parameters: ?1 the node, ?2 the first day, ?3 the last day.
constexpr std::string_view kFilterCondition =
    "(?1 IS NULL OR node = ?1) AND (?2 IS NULL OR day >= ?2) AND (?3 IS NULL OR day <= ?3)";

/// The same without the node, for the board's days (?1 left unbound).
constexpr std::string_view kDaysCondition =
    "(?2 IS NULL OR day >= ?2) AND (?3 IS NULL OR day <= ?3)";

// A part that is not set stays unbound, which SQLite treats as NULL, and the IS NULL tests then
// let every row pass. Days are bound as ISO texts, whose alphabetical order is also their date
// order.
void bindFilter(Statement& statement, const HistoryFilter& filter) {
  if (filter.node) statement.bind(1, std::int64_t{*filter.node});
  if (filter.begin) statement.bind(2, isoText(*filter.begin));
  if (filter.end) statement.bind(3, isoText(*filter.end));
}

std::size_t keyLength(Period period) {
  switch (period) {
    case Period::kDay: return 10;
    case Period::kMonth: return 7;
    case Period::kYear: return 4;
  }
  return 10;
}

/// The filter's rows of days in day order: a period's rows follow one
/// another. With no node, the board's days, one row a day; with one, that
/// node's days. They are summed here rather than by SQL's sum(), which fails
/// a whole query on a sum past the largest integer: these sums saturate,
/// as the board's days do, so that a period's sum is the same read either
/// way.
constexpr std::string_view kDaysInOrder = "SELECT day{} FROM {} WHERE {} ORDER BY day";

std::string daysInOrderSql(const HistoryFilter& filter) {
  std::string sql(kDaysInOrder);
  sql.replace(sql.find("{}"), 2, countColumns());
  sql.replace(sql.find("{}"), 2, filter.node ? "days" : kBoardDaysTable);
  sql.replace(sql.find("{}"), 2, filter.node ? kFilterCondition : kDaysCondition);
  return sql;
}

/// The first and the last day of the period named `key`; nothing for a key
/// that names no real period (a day a person wrote in another form).
std::optional<std::pair<Day, Day>> periodDays(std::string_view key) {
  using namespace std::chrono;
  // A shorter key is completed to its first day, so 2026-12 becomes 2026-12-01 and 2026 becomes
  // 2026-01-01.
  const std::string firstDay = key.size() == 10  ? std::string(key)
                               : key.size() == 7 ? std::string(key) + "-01"
                                                 : std::string(key) + "-01-01";
  const std::optional<Day> first = dayOfIsoText(firstDay);
  if (!first) return std::nullopt;
  Day lastDay = *first;
  // `last` is the calendar's own end of month, so February gets 28 or 29 days by its year.
  if (key.size() == 7) lastDay = Day{first->year() / first->month() / last};
  if (key.size() == 4) lastDay = first->year() / December / 31;
  return std::pair{*first, lastDay};
}

/// The days of the period within the filter's range.
int daysWithin(std::string_view key, const HistoryFilter& filter) {
  const auto days = periodDays(key);
  if (!days) return 0;
  auto [first, last] = *days;
  // December 2026 with an end of 12-21 runs from the 1st to the 21st and gives 20 + 1 = 21 days,
  // as both ends count.
  if (filter.begin) first = std::max(first, *filter.begin);
  if (filter.end) last = std::min(last, *filter.end);
  return static_cast<int>((sys_days(last) - sys_days(first)).count()) + 1;
}

/// One row per period of the statement's days, each period's counts summed.
std::vector<PeriodRow> rowsOf(Statement& statement, Period period, const HistoryFilter& filter) {
  std::vector<PeriodRow> rows;
  while (statement.step()) {
    const std::string key = statement.text(0).substr(0, keyLength(period));
    if (rows.empty() || rows.back().period != key) rows.push_back({key, {}, 0});
    DayCounts counts;
    for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
      countOf(counts, kDayColumns[i]) = statement.integer(static_cast<int>(i + 1));
    }
    addCounts(rows.back().counts, counts);
  }
  for (PeriodRow& row : rows) row.days = daysWithin(row.period, filter);
  return rows;
}

EventKind eventKindOf(const std::string& name) {
  for (EventKind kind : {EventKind::kRun, EventKind::kReset, EventKind::kReplacedLog}) {
    if (eventKindName(kind) == name) return kind;
  }
  return EventKind::kBegunAnew;
}

/// The ids of the events recorded after a later moment than their own (a
/// run's event follows the replaced logs it met, a reset a later run
/// finished follows that run's events), oldest id first: every other event
/// comes in the order of its moment when read by id.
std::vector<std::int64_t> eventsRecordedLate(Database& database) {
  Statement moments = database.prepare("SELECT id, started FROM events ORDER BY id");
  std::vector<std::int64_t> late;
  std::string latest;
  while (moments.step()) {
    std::string started = moments.text(1);
    if (started < latest) {
      late.push_back(moments.integer(0));
    } else {
      latest = std::move(started);
    }
  }
  return late;
}

/// Resets and a history begun anew name no node: they concern every log.
constexpr std::string_view kEventsOfTheFilter =
    "SELECT id, kind, started, ended, node, detail, reported FROM events "
    "WHERE (?2 IS NULL OR substr(started, 1, 10) >= ?2) "
    "AND (?3 IS NULL OR substr(started, 1, 10) <= ?3) "
    "AND (?1 IS NULL OR node = ?1 OR (node IS NULL AND kind <> 'run') "
    "OR EXISTS (SELECT 1 FROM run_logs WHERE run_logs.event = events.id "
    "AND run_logs.node = ?1)) ";

/// The events statement's current event, with what it read from `reads`.
HistoryEvent currentEvent(Statement& events, Statement& reads, const HistoryFilter& filter) {
  HistoryEvent event;
  event.kind = eventKindOf(events.text(1));
  event.started = events.text(2);
  event.ended = events.text(3);
  if (!events.isNull(4)) event.node = static_cast<int>(events.integer(4));
  event.detail = events.text(5);
  event.reported = events.text(6);
  reads.bind(1, events.integer(0));
  if (filter.node) reads.bind(2, std::int64_t{*filter.node});
  while (reads.step()) {
    event.reads.push_back({static_cast<int>(reads.integer(0)), reads.integer(1), reads.integer(2)});
  }
  reads.reset();
  return event;
}

struct LateEvent {
  std::int64_t id;
  HistoryEvent event;
};

}  // namespace

Database openHistoryForReading(FileSystem& files, const std::string& path,
                               int busyWaitMilliseconds) {
  Database database(files, path, DatabaseAccess::kReadOnly, busyWaitMilliseconds);
  const int version = historyVersion(database);
  if (version > kHistoryVersion) {
    throw DatabaseError{DatabaseError::Kind::kUnavailable,
                        "layout version " + std::to_string(version) + ", this program reads " +
                            std::to_string(kHistoryVersion) + " (written by a later TALLIX)"};
  }
  // Only a history of ours is queried: a view or trigger of anyone else's
  // could make a query run for ever, or read what it should not.
  if (version == 0) {
    throw DatabaseError{DatabaseError::Kind::kNotValid, "not a TALLIX history"};
  }
  checkLayoutIsOurs(database, files, version);
  if (version != kHistoryVersion) {
    throw DatabaseError{DatabaseError::Kind::kUnavailable,
                        "layout version " + std::to_string(version) + ", this program reads " +
                            std::to_string(kHistoryVersion) +
                            " (a run of tallix brings it up to date)"};
  }
  return database;
}

double usagePercent(const PeriodRow& row) {
  constexpr double kMinutesPerDay = 1440;
  // A key that names no real period has 0 days and must not become a divisor.
  if (row.days <= 0) return 0;
  return static_cast<double>(row.counts.minutesLogged) * 100 / (kMinutesPerDay * row.days);
}

std::vector<PeriodRow> periodRows(Database& database, Period period, const HistoryFilter& filter) {
  Statement statement = database.prepare(daysInOrderSql(filter));
  bindFilter(statement, filter);
  return rowsOf(statement, period, filter);
}

std::vector<PeriodRow> busiestDays(Database& database, int count, const HistoryFilter& filter) {
  std::vector<PeriodRow> days = periodRows(database, Period::kDay, filter);
  // Stable: of two days with the same calls, the earlier stays first.
  std::stable_sort(days.begin(), days.end(), [](const PeriodRow& a, const PeriodRow& b) {
    return callsOf(a.counts) > callsOf(b.counts);
  });
  if (days.size() > static_cast<std::size_t>(count)) days.resize(static_cast<std::size_t>(count));
  return days;
}

std::optional<HistoryDays> historyDays(Database& database) {
  // The board's days are the days of every node: read by their key.
  Statement statement =
      database.prepare("SELECT min(day), max(day) FROM " + std::string(kBoardDaysTable));
  if (!statement.step() || statement.isNull(0)) return std::nullopt;
  const std::optional<Day> first = dayOfIsoText(statement.text(0));
  const std::optional<Day> last = dayOfIsoText(statement.text(1));
  if (!first || !last) return std::nullopt;
  return HistoryDays{*first, *last};
}

HistoryFilter withinHistory(const HistoryFilter& filter, const std::optional<HistoryDays>& days) {
  HistoryFilter within = filter;
  if (!days) {
    // No day holds anything: a range of both ends is its first day alone.
    if (within.begin && within.end) within.end = within.begin;
    return within;
  }
  if (within.begin && sys_days(*within.begin) < sys_days(days->first)) within.begin = days->first;
  if (within.end && sys_days(*within.end) > sys_days(days->last)) within.end = days->last;
  if (within.begin && within.end && sys_days(*within.begin) > sys_days(*within.end)) {
    // The range holds none of the history's days: its first day alone, which
    // holds none either.
    within.begin = filter.begin;
    within.end = filter.begin;
  }
  return within;
}

void forEachHistoryEvent(Database& database, const HistoryFilter& filter,
                         const std::function<void(const HistoryEvent&)>& each) {
  // Sorting by moment in SQL would sort the whole table, in a temporary file
  // that the history's files keep in memory. Read by id, the events come in
  // the order of their moments but for the few recorded late, which are
  // held and merged into their places: the memory is that of those few.
  Statement reads = database.prepare(
      "SELECT node, bytes_read, lines_read FROM run_logs "
      "WHERE event = ?1 AND (?2 IS NULL OR node = ?2) ORDER BY node");
  const std::vector<std::int64_t> lateIds = eventsRecordedLate(database);
  std::vector<LateEvent> late;
  {
    Statement one = database.prepare(std::string(kEventsOfTheFilter) + "AND id = ?4");
    for (std::int64_t id : lateIds) {
      bindFilter(one, filter);
      one.bind(4, id);
      if (one.step()) late.push_back({id, currentEvent(one, reads, filter)});
      one.reset();
    }
  }
  std::stable_sort(late.begin(), late.end(), [](const LateEvent& a, const LateEvent& b) {
    return a.event.started < b.event.started;
  });
  auto nextLate = late.begin();
  Statement events = database.prepare(std::string(kEventsOfTheFilter) + "ORDER BY id");
  bindFilter(events, filter);
  while (events.step()) {
    const std::int64_t id = events.integer(0);
    if (std::binary_search(lateIds.begin(), lateIds.end(), id)) continue;
    const std::string started = events.text(2);
    for (; nextLate != late.end(); ++nextLate) {
      const bool before = nextLate->event.started < started ||
                          (nextLate->event.started == started && nextLate->id < id);
      if (!before) break;
      each(nextLate->event);
    }
    each(currentEvent(events, reads, filter));
  }
  for (; nextLate != late.end(); ++nextLate) each(nextLate->event);
}

std::vector<HistoryEvent> historyEvents(Database& database, const HistoryFilter& filter) {
  std::vector<HistoryEvent> found;
  forEachHistoryEvent(database, filter, [&](const HistoryEvent& event) { found.push_back(event); });
  return found;
}
