#include "history/history_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sys/stat.h>

#include "days/day_columns.h"
#include "history/schema.h"
#include "support/database_error.h"
#include "support/temp_folder.h"

namespace {

constexpr const char* kNow = "2026-12-23 09:00:00";

Day day(const char* iso) { return *dayOfIsoText(iso); }

/// A history in a temporary folder, opened as a run opens it.
struct HistoryFolder : TempFolder {
  std::string file = pathOf("TALLIX.DB");
  PosixFileSystem files;
  OpenedHistory open() { return openHistory(file, files, kNow); }
};

DayCounts someCounts(std::int64_t scale) {
  DayCounts counts;
  counts.speed[3] = 2 * scale;
  counts.speed[11] = scale;
  counts.weekday[1] = 3 * scale;
  counts.hour[23] = 5 * scale;
  counts.newUsers = scale;
  counts.messages = 7 * scale;
  counts.uploads = 11 * scale;
  counts.downloads = 13 * scale;
  counts.doors = 17 * scale;
  counts.minutesLogged = 19 * scale;
  return counts;
}

std::int64_t eventCount(HistoryStore& store, const char* kind) {
  Statement count = store.database().prepare("SELECT count(*) FROM events WHERE kind = ?1");
  count.bind(1, std::string_view(kind));
  count.step();
  return count.integer(0);
}

void overwriteFrom(const std::string& path, std::streamoff offset, std::size_t size) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(offset);
  file << std::string(size, '\xee');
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

TEST(HistoryStore, AnInvalidFileIsKeptUnderTheFirstFreeNameAndBegunAnew) {
  struct Case {
    const char* name;
    std::vector<std::string> existingCopies;
    const char* keptAs;
  };
  const Case cases[] = {
      {"no copy yet", {}, "TALLIX.DB.invalid"},
      {"one copy kept before", {"TALLIX.DB.invalid"}, "TALLIX.DB.invalid.2"},
      {"two copies kept before",
       {"TALLIX.DB.invalid", "TALLIX.DB.invalid.2"},
       "TALLIX.DB.invalid.3"},
  };
  const std::string notADatabase = "SQLite format 2? no: a text a host wrote here\r\n";
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    HistoryFolder folder;
    folder.write("TALLIX.DB", notADatabase);
    folder.write("TALLIX.DB-journal", "stale");
    for (const std::string& copy : each.existingCopies) folder.write(copy, "older");
    OpenedHistory opened = folder.open();
    EXPECT_EQ(opened.keptInvalidAs, folder.pathOf(each.keptAs));
    EXPECT_EQ(folder.read(each.keptAs), notADatabase);
    for (const std::string& copy : each.existingCopies) EXPECT_EQ(folder.read(copy), "older");
    EXPECT_EQ(historyVersion(opened.store.database()), kHistoryVersion);
    EXPECT_EQ(opened.store.database().singleInteger(
                  "SELECT count(*) FROM events WHERE kind = 'begun anew' AND detail = "
                  "'kept the invalid history as ' || '" +
                  folder.pathOf(each.keptAs) + "'"),
              1);
    EXPECT_FALSE(folder.exists("TALLIX.DB-journal"));
  }
}

TEST(HistoryStore, DamageFoundAtOpeningOrLaterIsKeptAndBegunAnew) {
  HistoryFolder folder;
  {
    HistoryStore store = folder.open().store;
    store.begin();
    for (int node = 1; node <= 40; ++node) store.addToDay(node, day("2026-12-21"), someCounts(1));
    store.commit();
  }
  // Damage past the first page shows only when the days are read.
  const std::string good = folder.read("TALLIX.DB");
  overwriteFrom(folder.file, 4096, good.size() - 4096);
  {
    HistoryStore store = folder.open().store;
    const DatabaseError error = databaseErrorOf([&] { store.day(1, day("2026-12-21")); });
    EXPECT_EQ(error.kind, DatabaseError::Kind::kNotValid);
  }
  EXPECT_EQ(keepInvalidHistory(folder.file, folder.files), folder.pathOf("TALLIX.DB.invalid"));
  EXPECT_EQ(folder.open().store.day(1, day("2026-12-21")), DayCounts{});

  // Damage to the layout itself shows at once.
  folder.write("TALLIX.DB", good);
  overwriteFrom(folder.file, 100, 4096 - 100);
  OpenedHistory opened = folder.open();
  EXPECT_EQ(opened.keptInvalidAs, folder.pathOf("TALLIX.DB.invalid.2"));
  EXPECT_EQ(opened.store.day(1, day("2026-12-21")), DayCounts{});
}

TEST(HistoryStore, AHistoryThatCannotBeOpenedOrWrittenIsReportedWithTheReason) {
  HistoryFolder folder;
  // A folder that is missing.
  const DatabaseError missing = databaseErrorOf(
      [&] { openHistory(folder.pathOf("NOFOLDER/TALLIX.DB"), folder.files, kNow); });
  EXPECT_EQ(missing.kind, DatabaseError::Kind::kUnavailable);
  EXPECT_EQ(missing.reason, "unable to open database file: No such file or directory");

  // A history whose journal cannot be made (something else stands at its
  // name) cannot be written, even by root; what it held stays.
  {
    HistoryStore store = folder.open().store;
    store.begin();
    store.addToDay(1, day("2026-12-21"), someCounts(1));
    store.commit();
  }
  folder.makeDirectory("TALLIX.DB-journal");
  {
    const DatabaseError unwritable = databaseErrorOf([&] {
      HistoryStore store = folder.open().store;
      store.begin();
      store.addToDay(1, day("2026-12-21"), someCounts(1));
      store.commit();
    });
    EXPECT_EQ(unwritable.kind, DatabaseError::Kind::kUnavailable);
    // What stands at the journal's name is told with the name.
    EXPECT_EQ(unwritable.reason, "TALLIX.DB-journal: Is a directory");
  }
  ::rmdir(folder.pathOf("TALLIX.DB-journal").c_str());
  EXPECT_EQ(folder.open().store.day(1, day("2026-12-21")), someCounts(1));
}

TEST(HistoryStore, AReadOnlyFolderIsReported) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  HistoryFolder folder;
  ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
  const DatabaseError error = databaseErrorOf([&] { folder.open(); });
  ::chmod(folder.path().c_str(), 0755);
  EXPECT_EQ(error.kind, DatabaseError::Kind::kUnavailable);
  EXPECT_EQ(error.reason, "unable to open database file: Permission denied");
  EXPECT_FALSE(folder.exists("TALLIX.DB"));
}

TEST(HistoryStore, AnOlderLayoutIsBroughtUpAndALaterOneLeftAlone) {
  HistoryFolder folder;
  {
    // Version 0: a database a sysop began by hand, with a table of their own.
    Database older(folder.files, folder.file, DatabaseAccess::kReadWrite, 0);
    older.exec("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('keep me')");
  }
  {
    OpenedHistory opened = folder.open();
    EXPECT_EQ(opened.keptInvalidAs, std::nullopt);
    Database& database = opened.store.database();
    EXPECT_EQ(historyVersion(database), kHistoryVersion);
    EXPECT_EQ(database.singleInteger("SELECT count(*) FROM notes"), 1);
    EXPECT_EQ(database.singleInteger("SELECT count(*) FROM days"), 0);
  }

  HistoryFolder later;
  const std::string laterVersion = std::to_string(kHistoryVersion + 1);
  {
    Database database(later.files, later.file, DatabaseAccess::kReadWrite, 0);
    database.exec("PRAGMA user_version = " + laterVersion + "; CREATE TABLE days2 (x)");
  }
  const std::string bytes = later.read("TALLIX.DB");
  const DatabaseError error = databaseErrorOf([&] { later.open(); });
  EXPECT_EQ(error.kind, DatabaseError::Kind::kUnavailable);
  EXPECT_EQ(error.reason, "written by a later TALLIX (layout version " + laterVersion +
                              "; this one knows " + std::to_string(kHistoryVersion) + ")");
  EXPECT_EQ(later.read("TALLIX.DB"), bytes);
  EXPECT_FALSE(later.exists("TALLIX.DB.invalid"));
}

}  // namespace
