#include "history/history_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <limits>
#include <set>
#include <sys/stat.h>

#include "days/day_columns.h"
#include "history/board_days.h"
#include "history/open_history.h"
#include "history/schema.h"
#include "support/board_days_sums.h"
#include "support/database_error.h"
#include "support/history_folder.h"
#include "support/temp_folder.h"

namespace {

constexpr const char* kNow = HistoryFolder::kNow;

// A count without GROUP BY gives exactly one row, 0 when nothing matches, so one step is enough
// and its result needs no check. Parameters are numbered from 1, columns from 0.
std::int64_t eventCount(HistoryStore& store, const char* kind) {
  Statement count = store.database().prepare("SELECT count(*) FROM events WHERE kind = ?1");
  count.bind(1, std::string_view(kind));
  count.step();
  return count.integer(0);
}

TEST(HistoryStore, ANewHistoryHasTheLayoutItsManualDescribes) {
  HistoryFolder folder;
  OpenedHistory opened = folder.open();
  EXPECT_EQ(opened.keptInvalidAs, std::nullopt);
  Database& database = opened.store.database();
  EXPECT_EQ(historyVersion(database), kHistoryVersion);
  // Every commit is synchronous (2 is FULL): it outlives a power loss.
  EXPECT_EQ(database.singleInteger("PRAGMA synchronous"), 2);

  std::vector<std::string> names;
  for (Statement columns = database.prepare("SELECT name FROM pragma_table_xinfo('days')");
       columns.step();) {
    names.push_back(columns.text(0));
  }
  // The columns of the first layout, the calls they sum, then the columns
  // later layouts added to the table's end.
  std::vector<std::string> expected = {"node", "day"};
  for (const DayColumn& column : kDayColumns) {
    if (column.since == 1) expected.emplace_back(column.name);
  }
  expected.push_back("calls");
  for (const DayColumn& column : kDayColumns) {
    if (column.since > 1) expected.emplace_back(column.name);
  }
  EXPECT_EQ(names, expected);
  EXPECT_EQ(database.singleInteger("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND "
                                   "name IN ('days', 'board_days', 'logs', 'events', 'run_logs')"),
            5);
  EXPECT_EQ(eventCount(opened.store, "begun anew"), 1);

  // Opened again it is the same history, not begun anew once more.
  opened = folder.open();
  EXPECT_EQ(eventCount(opened.store, "begun anew"), 1);
}

// Node 2's day is written in two transactions and must hold their sum, not the later value; node 3
// has the same day and must stay apart from it.
TEST(HistoryStore, CountsAddUpAcrossTransactionsAndRunsInSixtyFourBits) {
  HistoryFolder folder;
  const std::int64_t large = std::int64_t{1} << 33;  // past any 16- or 32-bit field
  {
    HistoryStore store = folder.open().store;
    store.begin();
    store.addToDay(2, day("2026-12-21"), someCounts(1));
    store.commit();
    store.begin();
    store.addToDay(2, day("2026-12-21"), someCounts(large));
    store.addToDay(3, day("2026-12-21"), someCounts(4));
    store.addToDay(2, day("2026-12-22"), DayCounts{});
    store.commit();
  }
  // A new store on the same file: the sums must have reached the disk.
  HistoryStore store = folder.open().store;
  // For `messages` this is 7 * 1 + 7 * 2^33, which is 7 * (1 + 2^33).
  EXPECT_EQ(store.day(2, day("2026-12-21")), someCounts(1 + large));
  EXPECT_EQ(store.day(3, day("2026-12-21")), someCounts(4));
  EXPECT_EQ(store.day(2, day("2026-12-20")), DayCounts{});
  // A day of nothing makes no row: only days with activity are listed.
  EXPECT_EQ(store.database().singleInteger("SELECT count(*) FROM days"), 2);
  // Scale 4 stores 8 and 4 calls in two speed columns, and the generated column adds them to 12.
  EXPECT_EQ(store.database().singleInteger("SELECT calls FROM days WHERE node = 3"), 12);
}

// The board's days are kept with the days, in the same transactions: each
// day's counts the sums over the nodes, as tallix-stats sums them, whatever
// was added in what order, also past the largest count and for what was
// rolled back. Made anew from the days, they are the same.
TEST(HistoryStore, TheBoardsDaysAreTheNodesDaysSummed) {
  struct Addition {
    int node;
    const char* day;
    DayCounts counts;
    bool kept = true;  ///< committed, not rolled back
  };
  DayCounts nearLargest;
  nearLargest.speed[0] = kLargestCount - 3;
  nearLargest.hour[7] = kLargestCount;
  nearLargest.minutesLogged = kLargestCount / 2 + 1;
  DayCounts negative;  // as a crafted history may hold
  negative.doors = -7;
  negative.speed[2] = -(kLargestCount / 2) - 2;
  struct Case {
    const char* name;
    std::vector<Addition> additions;
  };
  const Case cases[] = {
      {"one node, one day", {{1, "2026-12-21", someCounts(1)}}},
      {"nodes on the same days",
       {{1, "2026-12-21", someCounts(1)},
        {2, "2026-12-21", someCounts(10)},
        {255, "2026-12-22", someCounts(3)},
        {2, "2026-12-22", someCounts(100)}}},
      {"a node's day added to in later runs",
       {{3, "2026-12-21", someCounts(1)},
        {3, "2026-12-21", someCounts(2)},
        {4, "2026-12-21", someCounts(5)}}},
      {"a transaction rolled back",
       {{1, "2026-12-21", someCounts(1)}, {2, "2026-12-21", someCounts(9), false}}},
      {"sums past the largest count",
       {{1, "2026-12-21", nearLargest},
        {2, "2026-12-21", nearLargest},
        {3, "2026-12-21", someCounts(4)},
        {1, "2026-12-22", nearLargest}}},
      {"sums below the smallest count",
       {{1, "2026-12-21", negative}, {2, "2026-12-21", negative}, {3, "2026-12-21", negative}}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    HistoryFolder folder;
    HistoryStore store = folder.open().store;
    for (const Addition& addition : each.additions) {
      store.begin();
      store.addToDay(addition.node, day(addition.day), addition.counts);
      if (addition.kept) {
        store.commit();
      } else {
        store.rollback();
      }
    }
    Database& database = store.database();
    const CountsByDay board = boardDaysOf(database);
    EXPECT_EQ(board, nodeDaysSummed(database));
    EXPECT_FALSE(board.empty());
    // Every sum stayed one of SQLite's integers, none a real number.
    for (const DayColumn& column : kDayColumns) {
      EXPECT_EQ(database.singleInteger("SELECT count(*) FROM board_days WHERE typeof(" +
                                       std::string(column.name) + ") <> 'integer'"),
                0)
          << column.name;
    }
    store.begin();
    recountBoardDays(database);
    store.commit();
    EXPECT_EQ(boardDaysOf(database), board);
  }
  // What the saturating cases came to, written out.
  HistoryFolder folder;
  HistoryStore store = folder.open().store;
  store.begin();
  for (int node : {1, 2}) store.addToDay(node, day("2026-12-21"), nearLargest);
  for (int node : {1, 2, 3}) store.addToDay(node, day("2026-12-22"), negative);
  store.commit();
  const CountsByDay board = boardDaysOf(store.database());
  EXPECT_EQ(board.at("2026-12-21").speed[0], kLargestCount);
  EXPECT_EQ(board.at("2026-12-21").hour[7], kLargestCount);
  EXPECT_EQ(board.at("2026-12-21").minutesLogged, kLargestCount);
  EXPECT_EQ(board.at("2026-12-22").speed[2], std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(board.at("2026-12-22").doors, -21);
}

TEST(HistoryStore, WhatIsNotCommittedLeavesNothing) {
  HistoryFolder folder;
  const HistoryEvent run{EventKind::kRun, kNow, "2026-12-23 09:00:05", "scan", {}, {{1, 10, 1}}};
  {
    HistoryStore store = folder.open().store;
    store.begin();
    store.addToDay(1, day("2026-12-21"), someCounts(1));
    store.setLogMark(1, {100, "x", {}, std::nullopt});
    store.addEvent(run);
    store.rollback();
    EXPECT_EQ(store.day(1, day("2026-12-21")), DayCounts{});
    EXPECT_EQ(boardDaysOf(store.database()), CountsByDay{});
    EXPECT_EQ(store.logMark(1), std::nullopt);
    EXPECT_EQ(eventCount(store, "run"), 0);

    // Cut off in the middle (a run killed, a failing step): the same.
    store.begin();
    store.addToDay(1, day("2026-12-21"), someCounts(1));
    store.setLogMark(1, {100, "x", {}, std::nullopt});
    store.addEvent(run);
  }
  HistoryStore store = folder.open().store;
  EXPECT_EQ(store.day(1, day("2026-12-21")), DayCounts{});
  EXPECT_EQ(boardDaysOf(store.database()), CountsByDay{});
  EXPECT_EQ(store.logMark(1), std::nullopt);
  EXPECT_EQ(store.database().singleInteger("SELECT count(*) FROM run_logs"), 0);
}

TEST(HistoryStore, FindsAnEventByItsKindStartAndDetail) {
  HistoryFolder folder;
  HistoryStore store = folder.open().store;
  store.begin();
  store.addEvent({.kind = EventKind::kReset, .started = kNow, .detail = "/RB"});
  const std::string later = "2026-12-23 09:00:01";
  EXPECT_TRUE(store.hasEvent(EventKind::kReset, kNow, "/RB"));
  EXPECT_FALSE(store.hasEvent(EventKind::kReset, kNow, "/RD"));
  EXPECT_FALSE(store.hasEvent(EventKind::kReset, later, "/RB"));
  EXPECT_FALSE(store.hasEvent(EventKind::kRun, kNow, "/RB"));
}

// A mark changed in any column, even through SQLite with every page's
// checksum whole, fails its check: damage, never a word to TALLIX.DAT.
TEST(HistoryStore, AMarkChangedInAnyColumnFailsItsCheck) {
  const char* changes[] = {
      "UPDATE logs SET fingerprint = x'0d0a1b'",
      "UPDATE logs SET read_position = 3000000000",
      "UPDATE logs SET node = 8",
      "UPDATE logs SET day = '2026-12-22'",
      "UPDATE logs SET last_stamp = NULL",
      "UPDATE logs SET state_record_before = 1",
      "UPDATE logs SET mark_check = mark_check + 1",
  };
  for (const char* change : changes) {
    SCOPED_TRACE(change);
    HistoryFolder folder;
    const int node = std::string(change).find("node") != std::string::npos ? 8 : 7;
    {
      HistoryStore store = folder.open().store;
      store.begin();
      store.setLogMark(7, {1201, "\r\n\x1a", {day("2026-12-21"), 23 * 60 + 59}, std::nullopt});
      store.commit();
      store.database().exec(change);
      const DatabaseError error = databaseErrorOf([&] { store.logMark(node); });
      EXPECT_EQ(error.kind, DatabaseError::Kind::kNotValid);
      EXPECT_EQ(error.reason, "the mark of log " + std::to_string(node) + " fails its check");
    }
  }
}

TEST(HistoryStore, KeepsEachLogsMarkWithAnyBytesAndTheDayRulesState) {
  HistoryFolder folder;
  const LogMark marks[] = {
      {65, std::string("\0\r\n\x1a\xff tail", 10), {day("2026-12-21"), 23 * 60 + 59}, std::nullopt},
      {1, "", {}, 0},
      // A digest's 64 bits, the top one too, in SQLite's signed integer.
      {1LL << 40, std::string(kFingerprintSize, 'x'), {std::nullopt, 0}, 0xfedcba9876543210},
  };
  for (const LogMark& mark : marks) {
    {
      HistoryStore store = folder.open().store;
      store.begin();
      store.setLogMark(7, mark);
      store.commit();
    }
    EXPECT_EQ(folder.open().store.logMark(7), mark);
  }
  EXPECT_EQ(folder.open().store.logMark(8), std::nullopt);
}

}  // namespace
