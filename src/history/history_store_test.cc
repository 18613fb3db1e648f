#include "history/history_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sys/stat.h>

#include "days/day_columns.h"
#include "history/open_history.h"
#include "history/schema.h"
#include "support/database_error.h"
#include "support/history_folder.h"
#include "support/temp_folder.h"

namespace {

constexpr const char* kNow = HistoryFolder::kNow;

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
                                   "name IN ('days', 'logs', 'events', 'run_logs')"),
            4);
  EXPECT_EQ(eventCount(opened.store, "begun anew"), 1);

  // Opened again it is the same history, not begun anew once more.
  opened = folder.open();
  EXPECT_EQ(eventCount(opened.store, "begun anew"), 1);
}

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
  HistoryStore store = folder.open().store;
  EXPECT_EQ(store.day(2, day("2026-12-21")), someCounts(1 + large));
  EXPECT_EQ(store.day(3, day("2026-12-21")), someCounts(4));
  EXPECT_EQ(store.day(2, day("2026-12-20")), DayCounts{});
  // A day of nothing makes no row: only days with activity are listed.
  EXPECT_EQ(store.database().singleInteger("SELECT count(*) FROM days"), 2);
  EXPECT_EQ(store.database().singleInteger("SELECT calls FROM days WHERE node = 3"), 12);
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
