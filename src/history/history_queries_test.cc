/*
 * These tests write small histories into temporary folders through `HistoryStore`, then read them
 * back through `openHistoryForReading` and the query functions. Each fixture commits and closes
 * its store in its constructor, so a test's reader opens a finished file. Expected rows are either
 * spelled out from the fixture's few entries or computed a second way, by querying node by node
 * and merging. The later tests cover clamping a range, the order of events and the promise that
 * reading neither creates nor changes a file.
 */
#include "history/history_queries.h"
#include "history/open_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "days/day_columns.h"
#include "support/temp_folder.h"

namespace {

PosixFileSystem realFiles;

// The text must be a valid ISO day: the result of the parse is dereferenced without a check.
Day day(const char* iso) { return *dayOfIsoText(iso); }

// Puts all the calls in one speed column, so `callsOf` gives back the same number, and leaves
// every other column but the minutes at zero.
DayCounts calls(std::int64_t at14400, std::int64_t minutes = 0) {
  DayCounts counts;
  counts.speed[3] = at14400;
  counts.minutesLogged = minutes;
  return counts;
}

/// A small history: two nodes over two years, and its events.
struct SmallHistory : TempFolder {
  // The base class makes the folder before this member is initialised, so the path already points
  // into it.
  std::string file = pathOf("TALLIX.DB");
  SmallHistory() {
    PosixFileSystem files;
    // Opening a file that does not exist yet records a "begun anew" event of its own at the given
    // moment, so the history ends up with five events although four are added below.
    HistoryStore store = openHistory(file, files, "2025-11-30 08:00:00").store;
    store.begin();
    // The calls add up to 1 in 2025 and 5 + 3 + 5 + 2 = 15 in 2026, and December's minutes to 1440
    // + 720 = 2160. Several tests rest on these totals, so a change here has to be carried into
    // their expected rows.
    store.addToDay(1, day("2025-11-30"), calls(1, 60));
    store.addToDay(1, day("2026-12-01"), calls(5, 1440));
    store.addToDay(2, day("2026-12-01"), calls(3, 720));
    store.addToDay(1, day("2026-12-21"), calls(5));
    store.addToDay(2, day("2026-12-31"), calls(2));
    // A run names its nodes in its reads and leaves the event's own node empty, whereas the
    // replaced log below carries node 2 itself. The reset has neither, and so belongs to every
    // node.
    store.addEvent({EventKind::kRun,
                    "2026-12-01 08:00:00",
                    "2026-12-01 08:00:02",
                    "scan",
                    {},
                    {{1, 100, 4}, {2, 50, 2}}});
    store.addEvent({EventKind::kReplacedLog, "2026-12-21 08:00:01", "", "", 2, {}});
    store.addEvent({EventKind::kReset, "2026-12-22 08:00:00", "", "/RB", {}, {}});
    store.addEvent(
        {EventKind::kRun, "2026-12-23 08:00:00", "2026-12-23 08:00:01", "scan", {}, {{1, 10, 1}}});
    store.commit();
  }
};

// The three values of a row that the expected tables spell out; the other count columns are left
// to the tests that compare whole rows.
struct Summary {
  std::string period;
  std::int64_t calls;
  int days;
  bool operator==(const Summary&) const = default;
};

std::vector<Summary> summaries(const std::vector<PeriodRow>& rows) {
  std::vector<Summary> out;
  for (const PeriodRow& row : rows) out.push_back({row.period, callsOf(row.counts), row.days});
  return out;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `Summary`. A failed comparison then shows a row as, say, 2026-12:15/31.
void PrintTo(const Summary& s, std::ostream* os) {
  *os << s.period << ":" << s.calls << "/" << s.days;
}

TEST(HistoryQueries, PeriodsWithActivityUnderEachFilter) {
  SmallHistory history;
  Database database = openHistoryForReading(realFiles, history.file);
  struct Case {
    const char* name;
    Period period;
    HistoryFilter filter;
    std::vector<Summary> rows;
  };
  // The days are calendar days within the range, not days with activity: November 2025 has one
  // active day but counts 30. In the case with a begin and an end, 1 to 21 December gives 21 days
  // and 5 + 3 + 5 = 13 calls, as the 2 calls of the 31st fall outside.
  const Case cases[] = {
      {"days",
       Period::kDay,
       {},
       {{"2025-11-30", 1, 1}, {"2026-12-01", 8, 1}, {"2026-12-21", 5, 1}, {"2026-12-31", 2, 1}}},
      {"months", Period::kMonth, {}, {{"2025-11", 1, 30}, {"2026-12", 15, 31}}},
      {"years", Period::kYear, {}, {{"2025", 1, 365}, {"2026", 15, 365}}},
      {"one node", Period::kDay, {2, {}, {}}, {{"2026-12-01", 3, 1}, {"2026-12-31", 2, 1}}},
      {"begin and end are inclusive and cut the period's days",
       Period::kMonth,
       {{}, day("2026-12-01"), day("2026-12-21")},
       {{"2026-12", 13, 21}}},
      {"a range without activity", Period::kYear, {{}, day("2026-01-01"), day("2026-11-30")}, {}},
      {"a node without activity", Period::kDay, {9, {}, {}}, {}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(summaries(periodRows(database, each.period, each.filter)), each.rows);
  }
}

TEST(HistoryQueries, TheBusiestDaysComeFirst) {
  SmallHistory history;
  Database database = openHistoryForReading(realFiles, history.file);
  // Without a node the two nodes' calls are added before ranking: 1 December has 5 + 3 = 8. The
  // day with a single call, 2025-11-30, comes fourth and is cut off by the count of 3.
  EXPECT_EQ(
      summaries(busiestDays(database, 3, {})),
      (std::vector<Summary>{{"2026-12-01", 8, 1}, {"2026-12-21", 5, 1}, {"2026-12-31", 2, 1}}));
  // Per node, the tie of node 1's two fives goes to the earlier day.
  EXPECT_EQ(summaries(busiestDays(database, 2, {1, {}, {}})),
            (std::vector<Summary>{{"2026-12-01", 5, 1}, {"2026-12-21", 5, 1}}));
}

TEST(HistoryQueries, UsageIsTheShareOfThePeriodsMinutes) {
  SmallHistory history;
  Database database = openHistoryForReading(realFiles, history.file);
  const std::vector<PeriodRow> days = periodRows(database, Period::kDay, {});
  // Two nodes, 1440 + 720 minutes on one day: past 100, as on the display file.
  EXPECT_DOUBLE_EQ(usagePercent(days[1]), 150.0);
  // The first row is 2025-11-30 with 60 minutes of one day, about 4.17 percent.
  EXPECT_DOUBLE_EQ(usagePercent(days[0]), 60 * 100.0 / 1440);
  const std::vector<PeriodRow> months = periodRows(database, Period::kMonth, {});
  // The divisor is the whole month, 31 days of 1440 minutes or 44640, though only one day of it
  // has minutes: 2160 of them make about 4.84 percent.
  EXPECT_DOUBLE_EQ(usagePercent(months[1]), 2160 * 100.0 / (1440 * 31));
}

// A damaged or crafted history may hold counts near the largest integer:
// their sums stay at it rather than failing the query, and stay exact below
// it, past where a double would round.
TEST(HistoryQueries, SumsSaturateAtTheLargestCountAndAreExactBelowIt) {
  TempFolder folder;
  const std::string file = folder.pathOf("TALLIX.DB");
  // The smallest positive integer a double cannot hold. Adding 2 gives another odd number above
  // 2^53, which a double cannot hold either, so a sum that went through floating point would miss
  // the expected value.
  constexpr std::int64_t kPastDoubles = (std::int64_t{1} << 53) + 1;
  {
    PosixFileSystem files;
    HistoryStore store = openHistory(file, files, "2026-12-01 08:00:00").store;
    store.begin();
    // With node 2's 5 calls this day passes the largest count by 4, while its minutes stay far
    // below it. The next day's minutes sit at the limit already, so only the month's sum of
    // minutes has to be capped.
    store.addToDay(1, day("2026-12-01"), calls(kLargestCount - 1, kPastDoubles));
    store.addToDay(2, day("2026-12-01"), calls(5, 2));
    store.addToDay(1, day("2026-12-02"), calls(1, kLargestCount));
    store.commit();
  }
  // The store went out of scope with the block above, so the file is read with no writer still
  // open.
  Database database = openHistoryForReading(realFiles, file);
  const std::vector<PeriodRow> days = periodRows(database, Period::kDay, {});
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].counts.speed[3], kLargestCount);
  EXPECT_EQ(callsOf(days[0].counts), kLargestCount);
  EXPECT_EQ(days[0].counts.minutesLogged, kPastDoubles + 2);
  EXPECT_TRUE(reachesLargestCount(days[0].counts));
  const std::vector<PeriodRow> months = periodRows(database, Period::kMonth, {});
  ASSERT_EQ(months.size(), 1u);
  EXPECT_EQ(months[0].counts.minutesLogged, kLargestCount);
  EXPECT_EQ(callsOf(months[0].counts), kLargestCount);
  // The ranking has to cope with a capped sum as well: the day held at the largest count still
  // comes before the one with a single call.
  EXPECT_EQ(summaries(busiestDays(database, 1, {})),
            (std::vector<Summary>{{"2026-12-01", kLargestCount, 1}}));
}

/// Five nodes over three years, each day of each node with counts of its
/// own in every column (some nodes quiet on some days), one day of counts
/// near the largest.
struct BusyHistory : TempFolder {
  static constexpr int kNodes = 5;
  std::string file = pathOf("TALLIX.DB");
  BusyHistory() {
    PosixFileSystem files;
    HistoryStore store = openHistory(file, files, "2024-01-01 08:00:00").store;
    // A fixed seed makes the same history on each run. It carries on from node to node, so the
    // nodes get different counts, and its arithmetic is unsigned, where overflow wraps by
    // definition.
    std::uint64_t seed = 7;
    for (int node = 1; node <= kNodes; ++node) {
      DaysCounted days;
      for (Day each = day("2024-11-20"); each <= day("2026-02-10");
           each = Day{std::chrono::sys_days(each) + std::chrono::days{1}}) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        // The top four bits decide whether a node is quiet on a day, which leaves out about a
        // quarter of its days. Comparing with the node's own remainder makes the gaps differ
        // between nodes.
        if ((seed >> 60) % 4 == static_cast<std::uint64_t>(node % 4)) continue;
        DayCounts counts;
        for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
          // Shifting by the column's index gives neighbouring columns different counts from 0 to
          // 49. The remainder by 40 keeps the shift below the 64 bits of the seed, beyond which it
          // would be undefined.
          countOf(counts, kDayColumns[i]) = static_cast<std::int64_t>((seed >> (i % 40)) % 50);
        }
        days[each] = counts;
      }
      DayCounts huge;
      // Each node alone stays below the largest count, but any two together pass it in this speed
      // column. In messages three nodes' thirds still fit and the fourth passes the limit, so
      // capping is met at different points of the sum.
      huge.speed[5] = kLargestCount - node;
      huge.messages = kLargestCount / 3;
      // Assigned after the loop, so that every node has this day even where the loop left it out.
      days[day("2025-06-15")] = huge;
      // One transaction for each node, so from the second node on the board's rows mostly exist
      // already and have to be added to, not only inserted.
      store.begin();
      store.addToDays(node, days);
      store.commit();
    }
  }
};

/// The rows of every node's query merged by period, each period's counts
/// summed as the query sums them: the whole board as read without its days.
std::vector<PeriodRow> everyNodeSummed(Database& database, Period period, HistoryFilter filter) {
  // The keys are ISO texts of one length, whose alphabetical order is the order of the dates, so
  // the merged rows come out oldest first as the query gives them.
  std::map<std::string, PeriodRow> merged;
  for (int node = 1; node <= BusyHistory::kNodes; ++node) {
    filter.node = node;
    for (const PeriodRow& row : periodRows(database, period, filter)) {
      // The first node with the period supplies the whole row, its days included. Later nodes add
      // only counts, since the days depend on the period and the range and not on the node; adding
      // them would multiply the divisor.
      auto [at, made] = merged.try_emplace(row.period, row);
      if (!made) addCounts(at->second.counts, row.counts);
    }
  }
  std::vector<PeriodRow> rows;
  for (const auto& [key, row] : merged) rows.push_back(row);
  return rows;
}

// The store keeps a node's days and the board's days as separate sums, and this test holds the two
// against each other. The counts are never negative, so a capped sum is the same in whatever order
// it is added, and the rows can be compared exactly even on the day near the limit.
TEST(HistoryQueries, TheWholeBoardReadsAsEveryNodeSummed) {
  BusyHistory history;
  Database database = openHistoryForReading(realFiles, history.file);
  const std::optional<Day> none;
  const struct {
    const char* name;
    std::optional<Day> begin, end;
  } ranges[] = {
      {"the whole history", none, none},
      {"from a day on", day("2025-03-07"), none},
      {"up to a day", none, day("2025-08-31")},
      {"a range within a month", day("2025-06-02"), day("2025-06-20")},
      {"a range of no day", day("2030-01-01"), day("2030-12-31")},
  };
  for (const auto& range : ranges) {
    const HistoryFilter board{std::nullopt, range.begin, range.end};
    for (Period period : {Period::kDay, Period::kMonth, Period::kYear}) {
      SCOPED_TRACE(std::string(range.name) + ", period " +
                   std::to_string(static_cast<int>(period)));
      const std::vector<PeriodRow> rows = periodRows(database, period, board);
      EXPECT_EQ(rows, everyNodeSummed(database, period, board));
      // Two empty results would also be equal, so this makes sure that only the range outside the
      // history gives no rows.
      EXPECT_EQ(rows.empty(), std::string(range.name) == "a range of no day");
    }
    SCOPED_TRACE(range.name);
    std::vector<PeriodRow> days = everyNodeSummed(database, Period::kDay, board);
    // The rows arrive oldest first and a stable sort keeps that order among equal calls, which is
    // the rule for ties that `busiestDays` promises. A plain sort could swap tied days and fail at
    // random.
    std::stable_sort(days.begin(), days.end(), [](const PeriodRow& a, const PeriodRow& b) {
      return callsOf(a.counts) > callsOf(b.counts);
    });
    // The smaller of the two sizes is needed because resizing upwards would append blank rows, for
    // instance in the range that holds no day.
    days.resize(std::min<std::size_t>(days.size(), 10));
    EXPECT_EQ(busiestDays(database, 10, board), days);
  }
  // The sums of the day near the largest count saturated, read either way.
  const std::vector<PeriodRow> june =
      periodRows(database, Period::kMonth, {std::nullopt, day("2025-06-01"), day("2025-06-30")});
  ASSERT_EQ(june.size(), 1u);
  EXPECT_EQ(june[0].counts.speed[5], kLargestCount);
  EXPECT_EQ(june[0].counts.messages, kLargestCount);
  // And the history's first and last days are those of every node.
  const std::optional<HistoryDays> days = historyDays(database);
  ASSERT_TRUE(days);
  // A day's period text is its ISO form, so the first and last merged rows name the days directly.
  EXPECT_EQ(isoText(days->first), everyNodeSummed(database, Period::kDay, {}).front().period);
  EXPECT_EQ(isoText(days->last), everyNodeSummed(database, Period::kDay, {}).back().period);
}

TEST(HistoryQueries, ARangeIsBroughtWithinTheHistorysDays) {
  SmallHistory history;
  Database database = openHistoryForReading(realFiles, history.file);
  const std::optional<HistoryDays> days = historyDays(database);
  ASSERT_TRUE(days);
  EXPECT_EQ(days->first, day("2025-11-30"));
  EXPECT_EQ(days->last, day("2026-12-31"));

  struct Case {
    const char* name;
    std::optional<HistoryDays> days;
    std::optional<Day> begin, end;
    std::optional<Day> withinBegin, withinEnd;
  };
  const std::optional<Day> none;
  // Where a range misses the history, the day kept is the range's own first day and not the
  // history's: 3000-01-01 to 9999-12-31 becomes 3000-01-01 alone, which still matches nothing.
  // Moving it onto a day of the history would make a query return activity that was not asked for.
  const Case cases[] = {
      {"nothing given stays so", days, none, none, none, none},
      {"the widest range is the history's", days, day("0001-01-01"), day("9999-12-31"),
       day("2025-11-30"), day("2026-12-31")},
      {"a range within stays", days, day("2026-01-01"), day("2026-06-30"), day("2026-01-01"),
       day("2026-06-30")},
      {"a begin alone", days, day("1900-01-01"), none, day("2025-11-30"), none},
      {"an end alone", days, none, day("9999-12-31"), none, day("2026-12-31")},
      {"a range after the history is its first day", days, day("3000-01-01"), day("9999-12-31"),
       day("3000-01-01"), day("3000-01-01")},
      {"a range before the history is its first day", days, day("0001-01-01"), day("2000-01-01"),
       day("0001-01-01"), day("0001-01-01")},
      {"no days at all", std::nullopt, day("0001-01-01"), day("9999-12-31"), day("0001-01-01"),
       day("0001-01-01")},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    const HistoryFilter within = withinHistory({3, each.begin, each.end}, each.days);
    // The node passes through unchanged, even one the history does not know.
    EXPECT_EQ(within.node, 3);
    EXPECT_EQ(within.begin, each.withinBegin);
    EXPECT_EQ(within.end, each.withinEnd);
  }

  // A history that was only opened holds its first event but no day, and `historyDays` goes by
  // days alone.
  TempFolder empty;
  {
    PosixFileSystem files;
    openHistory(empty.pathOf("TALLIX.DB"), files, "2026-12-01 08:00:00");
  }
  Database nothing = openHistoryForReading(realFiles, empty.pathOf("TALLIX.DB"));
  EXPECT_FALSE(historyDays(nothing));
}

TEST(HistoryQueries, EventsInTheRangeAndOfTheNode) {
  SmallHistory history;
  Database database = openHistoryForReading(realFiles, history.file);
  const std::vector<HistoryEvent> all = historyEvents(database, {});
  // The four events of the fixture and the one recorded when the history was made.
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0].kind, EventKind::kBegunAnew);
  EXPECT_EQ(all[1], (HistoryEvent{EventKind::kRun,
                                  "2026-12-01 08:00:00",
                                  "2026-12-01 08:00:02",
                                  "scan",
                                  {},
                                  {{1, 100, 4}, {2, 50, 2}}}));
  EXPECT_EQ(all[2], (HistoryEvent{EventKind::kReplacedLog, "2026-12-21 08:00:01", "", "", 2, {}}));

  // The begin leaves out the event of 2025-11-30, and the run of 23 December is missing because it
  // read only node 1. The reset names no node and is kept.
  const std::vector<HistoryEvent> ofNode2 = historyEvents(database, {2, day("2026-12-01"), {}});
  ASSERT_EQ(ofNode2.size(), 3u);  // the run that read it, its replaced log, the reset
  EXPECT_EQ(ofNode2[0].reads, (std::vector<NodeRead>{{2, 50, 2}}));
  EXPECT_EQ(ofNode2[1].kind, EventKind::kReplacedLog);
  EXPECT_EQ(ofNode2[2].detail, "/RB");

  // The end is a day and not a moment: the run at 08:00 on the 23rd is still inside a range that
  // ends on the 23rd.
  const std::vector<HistoryEvent> lastDays =
      historyEvents(database, {{}, day("2026-12-22"), day("2026-12-23")});
  ASSERT_EQ(lastDays.size(), 2u);
  EXPECT_EQ(lastDays[1].reads, (std::vector<NodeRead>{{1, 10, 1}}));
}

// Events are mostly recorded in the order of their moments, and are read as
// they lie; those recorded later than their moment (a run's event after the
// replaced logs it met, a reset that a later run finished) still come in
// their places, ties in the order they were recorded, under every filter.
TEST(HistoryQueries, EventsComeInTheOrderOfTheirMoments) {
  // The same two events are added last in both rounds. In the late round their moments equal those
  // of events recorded before them, which tests the sorting and the ties at once.
  for (bool late : {false, true}) {
    SCOPED_TRACE(late ? "two recorded late" : "all in order");
    SmallHistory history;
    {
      PosixFileSystem files;
      // Reopening an existing history adds no second "begun anew" event, as the expected lists
      // show.
      HistoryStore store = openHistory(history.file, files, "2026-12-24 08:00:00").store;
      store.begin();
      store.addEvent({EventKind::kReset,
                      late ? "2026-12-21 08:00:01" : "2026-12-24 08:00:00",
                      "",
                      "/RD",
                      {},
                      {}});
      store.addEvent({EventKind::kRun,
                      late ? "2026-12-01 08:00:00" : "2026-12-24 08:00:01",
                      "2026-12-24 08:00:02",
                      "late",
                      {},
                      {{1, 3, 1}, {2, 7, 1}}});
      store.commit();
    }
    Database database = openHistoryForReading(realFiles, history.file);
    const auto moments = [&](const HistoryFilter& filter) {
      std::vector<std::string> texts;
      for (const HistoryEvent& event : historyEvents(database, filter)) {
        // The first five characters, the year and its dash, are dropped. Only the first read is
        // shown, so a run over both nodes reads as 1 without a node filter and as 2 when filtered
        // by node 2. An event without detail or reads ends in a space.
        texts.push_back(event.started.substr(5) + " " + event.detail +
                        (event.reads.empty() ? "" : " " + std::to_string(event.reads[0].node)));
      }
      return texts;
    };
    if (late) {
      EXPECT_EQ(moments({}), (std::vector<std::string>{"11-30 08:00:00 ", "12-01 08:00:00 scan 1",
                                                       "12-01 08:00:00 late 1", "12-21 08:00:01 ",
                                                       "12-21 08:00:01 /RD", "12-22 08:00:00 /RB",
                                                       "12-23 08:00:00 scan 1"}));
      EXPECT_EQ(moments({2, day("2026-12-01"), day("2026-12-21")}),
                (std::vector<std::string>{"12-01 08:00:00 scan 2", "12-01 08:00:00 late 2",
                                          "12-21 08:00:01 ", "12-21 08:00:01 /RD"}));
    } else {
      EXPECT_EQ(moments({}), (std::vector<std::string>{
                                 "11-30 08:00:00 ", "12-01 08:00:00 scan 1", "12-21 08:00:01 ",
                                 "12-22 08:00:00 /RB", "12-23 08:00:00 scan 1",
                                 "12-24 08:00:00 /RD", "12-24 08:00:01 late 1"}));
    }
  }
}

TEST(HistoryQueries, ReadingNeverCreatesOrWritesAndRefusesWhatIsNoHistory) {
  TempFolder folder;
  EXPECT_THROW(openHistoryForReading(realFiles, folder.pathOf("TALLIX.DB")), DatabaseError);
  EXPECT_FALSE(folder.exists("TALLIX.DB"));

  // SQLite takes a file of no bytes for a valid, empty database, so the refusal has to come from
  // the check of the layout. The reason is compared as well, which is why this is a try block and
  // not `EXPECT_THROW`.
  folder.write("TALLIX.DB", "");
  try {
    openHistoryForReading(realFiles, folder.pathOf("TALLIX.DB"));
    ADD_FAILURE() << "an empty file read as a history";
  } catch (const DatabaseError& error) {
    EXPECT_EQ(error.reason, "not a TALLIX history");
  }

  SmallHistory history;
  const std::string bytes = history.read("TALLIX.DB");
  {
    // The block closes the connection before the file's bytes are compared, so anything written on
    // closing would show too.
    Database database = openHistoryForReading(realFiles, history.file);
    EXPECT_THROW(database.exec("DELETE FROM days"), DatabaseError);
  }
  EXPECT_EQ(history.read("TALLIX.DB"), bytes);
  EXPECT_FALSE(history.exists("TALLIX.DB-journal"));
}

}  // namespace
