/*
 * Drives `openHistory` and `keepInvalidHistory` against files in a `HistoryFolder` and checks
 * which outcome follows. A file that is damaged or of a foreign layout is moved aside byte for
 * byte and an empty history takes its place. A keep-aside that was cut off is finished or undone
 * at the next opening. A history that cannot be reached, or that has a later version, gives an
 * unavailable error and stays where it is. The tests set up the file, close the store that wrote
 * it and then open the folder, since the checks run at opening.
 */
#include "history/open_history.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>

#include "history/schema.h"
#include "support/database_error.h"
#include "support/file_damage.h"
#include "support/history_folder.h"
#include "support/temp_folder.h"

namespace {

constexpr const char* kNow = HistoryFolder::kNow;

TEST(OpenHistory, AnInvalidFileIsKeptUnderTheFirstFreeNameAndBegunAnew) {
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
  // SQLite's own header reads "SQLite format 3", so this text is close to one but cannot pass for
  // a database.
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
    // The detail holds the full path, as `keepInvalidHistory` composes it before the old file is
    // moved. The row is found here after `openHistory` has opened the new history a second time.
    EXPECT_EQ(opened.store.database().singleInteger(
                  "SELECT count(*) FROM events WHERE kind = 'begun anew' AND detail = "
                  "'kept the invalid history as ' || '" +
                  folder.pathOf(each.keptAs) + "'"),
              1);
    EXPECT_FALSE(folder.exists("TALLIX.DB-journal"));
  }
}

/// A history of 40 nodes' days, as a run leaves it.
std::string aWholeHistory(HistoryFolder& folder) {
  // The commit also renews the ".checked" note through the store's `committed` callback, so a
  // later opening skips the full page check unless the file's change stamp differs.
  HistoryStore store = folder.open().store;
  store.begin();
  for (int node = 1; node <= 40; ++node) store.addToDay(node, day("2026-12-21"), someCounts(node));
  store.commit();
  return folder.read("TALLIX.DB");
}

TEST(OpenHistory, DamageAnywhereIsFoundAtOpeningWhenTheFileIsNotAsTallixLeftIt) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> damage;
  };
  // Pages are 4096 bytes and numbered from 1, so offset 3 * 4096 + 700 falls in page 4 and 2 *
  // 4096 - 40 near the end of page 2. Offset 100 is the first byte after SQLite's file header,
  // which leaves the header itself readable. Byte 60 begins the header's user_version, stored high
  // byte first, so its top bit is the sign.
  const Case cases[] = {
      {"a bit flipped in a page of days",
       [](const std::string& f) { flipBit(f, 3 * 4096 + 700, 3); }},
      {"a bit flipped in a count's byte",
       [](const std::string& f) { flipBit(f, 2 * 4096 - 40, 0); }},
      {"a page zeroed",
       [](const std::string& f) { overwriteAt(f, 4096, std::string(4096, '\xee')); }},
      {"the first page overwritten",
       [](const std::string& f) { overwriteAt(f, 100, std::string(200, '\xee')); }},
      {"a negative layout version", [](const std::string& f) { flipBit(f, 60, 7); }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    HistoryFolder folder;
    aWholeHistory(folder);
    each.damage(folder.file);
    // Read after the damage and before the opening, to show that the kept copy is the file as it
    // was found.
    const std::string damaged = folder.read("TALLIX.DB");
    OpenedHistory opened = folder.open();
    EXPECT_EQ(opened.keptInvalidAs, folder.pathOf("TALLIX.DB.invalid"));
    EXPECT_EQ(folder.read("TALLIX.DB.invalid"), damaged);
    // Nothing is salvaged from the damaged history: node 1 had counts in it and has zeros in the
    // new one.
    EXPECT_EQ(opened.store.day(1, day("2026-12-21")), DayCounts{});
    EXPECT_EQ(opened.store.database().singleInteger(
                  "SELECT count(*) FROM events WHERE kind = 'begun anew' AND detail = "
                  "'kept the invalid history as " +
                  folder.pathOf("TALLIX.DB.invalid") + "'"),
              1);
  }
}

TEST(OpenHistory, APageThatFailsItsChecksumIsDamageWhereverItIsRead) {
  HistoryFolder folder;
  aWholeHistory(folder);
  // Damage the note does not see (as a disk's own would be): it shows when
  // the page is read.
  flipBit(folder.file, 2 * 4096 + 2000, 5);
  // The stamp is taken after the bit is flipped and padded with spaces to the 96 bytes of
  // `kNoteSize`. It therefore matches the damaged file, and `checkWholeUnlessAsLeft` returns
  // before it runs quick_check. Taken before the flip, it could differ, and the damage would be
  // found at opening instead.
  std::string note = *folder.files.changeStampOf(folder.file);
  note.resize(96, ' ');
  std::ofstream(folder.pathOf("TALLIX.DB.checked"), std::ios::binary) << note;
  OpenedHistory opened = folder.open();
  EXPECT_EQ(opened.keptInvalidAs, std::nullopt);
  const DatabaseError error = databaseErrorOf([&] {
    // Reads the tables in full, so that the damaged page is met whichever of them it belongs to.
    opened.store.database().exec(
        "SELECT * FROM days; SELECT * FROM logs; SELECT * FROM events; SELECT * FROM run_logs");
  });
  EXPECT_EQ(error.kind, DatabaseError::Kind::kNotValid);
  // Offset 2 * 4096 + 2000 is 10192, which lies past two whole pages and so in the third.
  EXPECT_EQ(error.reason, "TALLIX.DB: page 3 fails its checksum");
}

TEST(OpenHistory, ADatabaseThatIsNotATallixHistoryIsKeptAsideAndBegunAnew) {
  struct Case {
    const char* name;
    const char* sql;
  };
  // These changes are made through SQLite and leave a sound database, so the refusal has to come
  // from the layout or its version and not from damaged pages.
  const Case cases[] = {
      {"a trigger of someone's", "CREATE TRIGGER loop AFTER INSERT ON days BEGIN SELECT 1; END"},
      {"a view in place of a table", "DROP TABLE days; CREATE VIEW days AS SELECT 1 AS node"},
      {"a table dropped", "DROP TABLE run_logs"},
      {"a column of someone's", "ALTER TABLE events ADD COLUMN note TEXT"},
      {"an index of someone's", "CREATE INDEX by_day ON days (day)"},
      {"no layout version", "PRAGMA user_version = 0"},
      {"a negative layout version", "PRAGMA user_version = -1"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    HistoryFolder folder;
    aWholeHistory(folder);
    {
      // Closed at the end of this block, before the bytes are read for the comparison.
      Database database(folder.files, folder.file, DatabaseAccess::kReadWrite, 0);
      database.exec(each.sql);
    }
    const std::string bytes = folder.read("TALLIX.DB");
    OpenedHistory opened = folder.open();
    EXPECT_EQ(opened.keptInvalidAs, folder.pathOf("TALLIX.DB.invalid"));
    EXPECT_EQ(folder.read("TALLIX.DB.invalid"), bytes);
    EXPECT_EQ(opened.store.database().singleInteger("SELECT count(*) FROM days"), 0);
  }

  // A database of anyone else's, with no layout version: theirs stays whole.
  HistoryFolder folder;
  {
    Database foreign(folder.files, folder.file, DatabaseAccess::kReadWrite, 0);
    // user_version is 0 unless set, the same as in an empty file, so the table is what tells this
    // database from a history still to be made.
    foreign.exec("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('keep me')");
  }
  OpenedHistory opened = folder.open();
  EXPECT_EQ(opened.keptInvalidAs, folder.pathOf("TALLIX.DB.invalid"));
  Database kept(folder.files, folder.pathOf("TALLIX.DB.invalid"), DatabaseAccess::kReadOnly, 0);
  EXPECT_EQ(kept.singleInteger("SELECT count(*) FROM notes"), 1);
}

TEST(OpenHistory, KeepingAsideCutOffAnywhereLeavesOneCopyAndAWholeNewHistory) {
  // Cut off once the new history was made and the old one moved away: the
  // new one, with its event, takes its place.
  {
    HistoryFolder folder;
    aWholeHistory(folder);
    folder.write("TALLIX.DB", "damaged");
    // Runs the whole keep-aside, then the rename below takes its last step back. That leaves the
    // state between the two moves: the old file at ".invalid", the new one at ".anew" and nothing
    // at TALLIX.DB.
    keepInvalidHistory(folder.file, folder.files, kNow);
    ::rename(folder.file.c_str(), folder.pathOf("TALLIX.DB.anew").c_str());
    OpenedHistory opened = folder.open();
    // `finishKeepingAside` moves the ".anew" file into place before the database is opened, so
    // this opening meets a valid history and has nothing to keep.
    EXPECT_EQ(opened.keptInvalidAs, std::nullopt);
    EXPECT_EQ(opened.store.database().singleInteger(
                  "SELECT count(*) FROM events WHERE detail LIKE 'kept the invalid history as %'"),
              1);
    EXPECT_FALSE(folder.exists("TALLIX.DB.anew"));
    EXPECT_FALSE(folder.exists("TALLIX.DB.invalid.2"));
  }
  // Cut off before the old one was moved: the start of a new one goes, and
  // the old one is kept once.
  {
    HistoryFolder folder;
    folder.write("TALLIX.DB", "damaged");
    // With TALLIX.DB still present, ".anew" is taken for an unfinished start and removed along
    // with its journal, without being opened.
    folder.write("TALLIX.DB.anew", "half made");
    folder.write("TALLIX.DB.anew-journal", "half made");
    OpenedHistory opened = folder.open();
    EXPECT_EQ(opened.keptInvalidAs, folder.pathOf("TALLIX.DB.invalid"));
    EXPECT_EQ(folder.read("TALLIX.DB.invalid"), "damaged");
    EXPECT_FALSE(folder.exists("TALLIX.DB.anew"));
    EXPECT_FALSE(folder.exists("TALLIX.DB.anew-journal"));
    EXPECT_FALSE(folder.exists("TALLIX.DB.invalid.2"));
  }
}

TEST(OpenHistory, AHistoryThatCannotBeOpenedOrWrittenIsReportedWithTheReason) {
  HistoryFolder folder;
  // A folder that is missing.
  const DatabaseError missing = databaseErrorOf(
      [&] { openHistory(folder.pathOf("NOFOLDER/TALLIX.DB"), folder.files, kNow); });
  // Only a `kNotValid` error leads to keeping a file aside; this one passes straight to the
  // caller.
  EXPECT_EQ(missing.kind, DatabaseError::Kind::kUnavailable);
  EXPECT_EQ(missing.reason, "unable to open database file: No such file or directory");

  // A history whose journal cannot be made (something else stands at its
  // name) cannot be written, even by root; what it held stays.
  {
    // The store is closed before the directory is made. In DELETE journal mode the commit removes
    // the journal, which leaves its name free.
    HistoryStore store = folder.open().store;
    store.begin();
    store.addToDay(1, day("2026-12-21"), someCounts(1));
    store.commit();
  }
  folder.makeDirectory("TALLIX.DB-journal");
  {
    // Opening, adding and committing are all inside the lambda, so the test does not depend on
    // which of them first meets the directory.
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
  // The failed run left nothing behind: had its addition been kept as well, the day would hold
  // `someCounts(2)`.
  EXPECT_EQ(folder.open().store.day(1, day("2026-12-21")), someCounts(1));
}

TEST(OpenHistory, AReadOnlyFolderIsReported) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  HistoryFolder folder;
  // Mode 0555 still allows the folder to be entered and listed but no file to be created in it.
  // The mode is put back before the expectations, so a failing one does not leave the folder
  // locked.
  ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
  const DatabaseError error = databaseErrorOf([&] { folder.open(); });
  ::chmod(folder.path().c_str(), 0755);
  EXPECT_EQ(error.kind, DatabaseError::Kind::kUnavailable);
  EXPECT_EQ(error.reason, "unable to open database file: Permission denied");
  EXPECT_FALSE(folder.exists("TALLIX.DB"));
}

TEST(OpenHistory, ALaterLayoutIsLeftAlone) {
  HistoryFolder later;
  // One past the known version, the nearest that counts as later.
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
  // Unlike a zero or negative version, a later one is unavailable and not invalid, so
  // `openHistory` rethrows before it reaches `keepInvalidHistory` and the file keeps its name and
  // its bytes.
  EXPECT_EQ(later.read("TALLIX.DB"), bytes);
  EXPECT_FALSE(later.exists("TALLIX.DB.invalid"));
}

}  // namespace
