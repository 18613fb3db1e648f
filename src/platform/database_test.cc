#include "platform/database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <sys/stat.h>

#include "support/database_error.h"
#include "support/fake_file_system.h"
#include "support/temp_folder.h"

namespace {

using Kind = DatabaseError::Kind;

PosixFileSystem files;

TEST(Database, AFileThatIsNoDatabaseIsNotValidAtItsFirstUse) {
  TempFolder folder;
  folder.write("TALLIX.DB", "An activity log, not a database\r\n");
  Database database(files, folder.pathOf("TALLIX.DB"), DatabaseAccess::kReadWrite, 0);
  const DatabaseError error =
      databaseErrorOf([&] { database.singleInteger("PRAGMA user_version"); });
  EXPECT_EQ(error.kind, Kind::kNotValid);
  EXPECT_EQ(error.reason, "file is not a database");
}

TEST(Database, ReadingOnlyNeverCreatesTheFileAndSaysWhy) {
  TempFolder folder;
  const DatabaseError error = databaseErrorOf(
      [&] { Database(files, folder.pathOf("TALLIX.DB"), DatabaseAccess::kReadOnly, 0); });
  EXPECT_EQ(error.kind, Kind::kUnavailable);
  EXPECT_EQ(error.reason, "unable to open database file: No such file or directory");
  EXPECT_FALSE(folder.exists("TALLIX.DB"));
}

TEST(Database, ATransactionNotCommittedLeavesNothing) {
  TempFolder folder;
  Database database(files, folder.pathOf("TALLIX.DB"), DatabaseAccess::kReadWrite, 0);
  database.exec("CREATE TABLE t (x INTEGER)");
  {
    Transaction transaction(database);
    database.exec("INSERT INTO t VALUES (1)");
  }
  EXPECT_EQ(database.singleInteger("SELECT count(*) FROM t"), 0);
  {
    Transaction transaction(database);
    database.exec("INSERT INTO t VALUES (2)");
    transaction.commit();
  }
  EXPECT_EQ(database.singleInteger("SELECT sum(x) FROM t"), 2);
}

TEST(Database, BoundBytesComeBackAsTheyWere) {
  TempFolder folder;
  Database database(files, folder.pathOf("TALLIX.DB"), DatabaseAccess::kReadWrite, 0);
  database.exec("CREATE TABLE t (b BLOB, n INTEGER, s TEXT)");
  const std::string bytes("a\0\xff\r\n\x1a", 6);
  Statement insert = database.prepare("INSERT INTO t VALUES (?1, ?2, ?3)");
  insert.bindBlob(1, bytes);
  insert.bind(2, std::int64_t{1} << 40);
  insert.bindNull(3);
  EXPECT_FALSE(insert.step());
  Statement select = database.prepare("SELECT b, n, s FROM t");
  ASSERT_TRUE(select.step());
  EXPECT_EQ(select.text(0), bytes);
  EXPECT_EQ(select.integer(1), std::int64_t{1} << 40);
  EXPECT_TRUE(select.isNull(2));
  EXPECT_FALSE(select.step());
}

TEST(Database, AWriterWaitsForAReaderWithinItsWaitAndFailsPastIt) {
  TempFolder folder;
  const std::string path = folder.pathOf("TALLIX.DB");
  Database writer(files, path, DatabaseAccess::kReadWrite, 0);
  writer.exec("CREATE TABLE t (x INTEGER)");

  Database reader(files, path, DatabaseAccess::kReadOnly, 0);
  reader.exec("BEGIN");
  EXPECT_EQ(reader.singleInteger("SELECT count(*) FROM t"), 0);
  // The reader's shared lock keeps a commit out: with no wait it fails.
  writer.exec("BEGIN IMMEDIATE");
  writer.exec("INSERT INTO t VALUES (1)");
  const DatabaseError error = databaseErrorOf([&] { writer.exec("COMMIT"); });
  EXPECT_EQ(error.kind, Kind::kUnavailable);
  EXPECT_EQ(error.reason, "database is locked");
  writer.exec("ROLLBACK");

  // A writer that may wait commits once the reader lets go.
  Database patient(files, path, DatabaseAccess::kReadWrite, 20000);
  std::thread letGo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    reader.exec("COMMIT");
  });
  patient.exec("BEGIN IMMEDIATE");
  patient.exec("INSERT INTO t VALUES (1)");
  EXPECT_NO_THROW(patient.exec("COMMIT"));
  letGo.join();
  EXPECT_EQ(patient.singleInteger("SELECT count(*) FROM t"), 1);
}

// SQLite reaches its files only through the file system the database is
// opened on: on the fake one, the database, its journal and nothing else are
// in the fake's map, SQLite's own scratch files in memory, and two
// connections meet under the same locks as on the real files.
TEST(Database, TheFakeFileSystemHoldsTheDatabaseAndLocksItAsTheRealFilesDo) {
  FakeFileSystem fake;
  Database writer(fake, "TALLIX.DB", DatabaseAccess::kReadWrite, 0);
  writer.exec("CREATE TABLE t (x INTEGER)");
  // A sort too large for SQLite's cache spills into a file without a name.
  writer.exec("PRAGMA cache_size = 2; PRAGMA temp_store = FILE");
  writer.exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
      "INSERT INTO t SELECT i FROM n ORDER BY random()");
  EXPECT_EQ(writer.singleInteger("SELECT count(DISTINCT x) FROM t"), 20000);
  for (const FakeFileSystem::Operation& operation : fake.journal()) {
    EXPECT_TRUE(operation.path.starts_with("TALLIX.DB")) << operation.path;
  }
  EXPECT_TRUE(fake.files.contains("TALLIX.DB"));
  EXPECT_FALSE(fake.exists("TALLIX.DB-journal")) << "the journal outlived the commit";

  Database reader(fake, "TALLIX.DB", DatabaseAccess::kReadOnly, 0);
  reader.exec("BEGIN");
  EXPECT_EQ(reader.singleInteger("SELECT count(*) FROM t"), 20000);
  writer.exec("BEGIN IMMEDIATE");
  writer.exec("DELETE FROM t");
  EXPECT_EQ(databaseErrorOf([&] { writer.exec("COMMIT"); }).reason, "database is locked");
  reader.exec("COMMIT");
  writer.exec("COMMIT");
  EXPECT_EQ(reader.singleInteger("SELECT count(*) FROM t"), 0);
}

// What stands at the journal's name is looked at on the descriptor SQLite
// then uses: a FIFO or a folder there fails the write at once, named.
TEST(Database, AJournalThatIsNoRegularFileIsRefusedAtOnceWithItsName) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "FIFO" : "folder");
    TempFolder folder;
    const std::string path = folder.pathOf("TALLIX.DB");
    Database database(files, path, DatabaseAccess::kReadWrite, 0);
    database.exec("CREATE TABLE t (x INTEGER)");
    if (fifo) {
      ASSERT_EQ(::mkfifo(folder.pathOf("TALLIX.DB-journal").c_str(), 0666), 0);
    } else {
      folder.makeDirectory("TALLIX.DB-journal");
    }
    const DatabaseError error = databaseErrorOf([&] { database.exec("INSERT INTO t VALUES (1)"); });
    EXPECT_EQ(error.kind, Kind::kUnavailable);
    EXPECT_EQ(error.reason,
              fifo ? "TALLIX.DB-journal: not a regular file" : "TALLIX.DB-journal: Is a directory");
  }
}

// The journal holds the database's pages while a change is written: it has
// the database's mode, not the mode of a new file.
TEST(Database, TheJournalHasTheDatabasesMode) {
  TempFolder folder;
  const std::string path = folder.pathOf("TALLIX.DB");
  Database database(files, path, DatabaseAccess::kReadWrite, 0);
  database.exec("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1)");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  database.exec("BEGIN; UPDATE t SET x = 2");
  struct stat journal {};
  ASSERT_EQ(::stat(folder.pathOf("TALLIX.DB-journal").c_str(), &journal), 0);
  EXPECT_EQ(journal.st_mode & 07777, 0640u);
  database.exec("COMMIT");
  EXPECT_FALSE(folder.exists("TALLIX.DB-journal"));
}

}  // namespace

namespace {

/// A database whose writer was cut off half way through a transaction that
/// spilled pages into the file: the file and its hot journal, as the
/// writer's death would leave them.
void leaveACutOffWriter(TempFolder& folder) {
  TempFolder writing;
  {
    Database database(files, writing.pathOf("TALLIX.DB"), DatabaseAccess::kReadWrite, 0);
    database.exec("CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('before')");
    database.exec("PRAGMA cache_size = 1");
    Transaction transaction(database);
    for (int i = 0; i < 200; ++i) {
      database.exec("INSERT INTO t VALUES ('" + std::string(1000, 'n') + "')");
    }
    // The two files as they stand now, while the transaction is open.
    folder.write("TALLIX.DB", writing.read("TALLIX.DB"));
    folder.write("TALLIX.DB-journal", writing.read("TALLIX.DB-journal"));
  }
}

TEST(Database, AReaderReadsPastAWritersHotJournalAndLeavesBothFilesAsTheyWere) {
  TempFolder folder;
  leaveACutOffWriter(folder);
  const std::string file = folder.read("TALLIX.DB");
  const std::string journal = folder.read("TALLIX.DB-journal");
  ASSERT_FALSE(journal.empty());
  for (int reading = 0; reading < 2; ++reading) {
    Database reader(files, folder.pathOf("TALLIX.DB"), DatabaseAccess::kReadOnly, 0);
    EXPECT_EQ(reader.singleInteger("SELECT count(*) FROM t"), 1);
  }
  EXPECT_EQ(folder.read("TALLIX.DB"), file);
  EXPECT_EQ(folder.read("TALLIX.DB-journal"), journal);
  // The writer's next opening plays the journal back for good.
  Database writer(files, folder.pathOf("TALLIX.DB"), DatabaseAccess::kReadWrite, 0);
  EXPECT_EQ(writer.singleInteger("SELECT count(*) FROM t"), 1);
  EXPECT_FALSE(folder.exists("TALLIX.DB-journal"));
}

TEST(Database, PagesCarryChecksumsOnceTheDatabaseReservesTheirBytes) {
  TempFolder folder;
  {
    Database database(files, folder.pathOf("TALLIX.DB"), DatabaseAccess::kReadWrite, 0);
    database.reserveBytesPerPage(kPageChecksumBytes);
    database.exec("CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('" + std::string(3000, 'a') +
                  "'), ('" + std::string(3000, 'b') + "')");
    EXPECT_EQ(database.reservedBytesPerPage(), kPageChecksumBytes);
  }
  const std::string whole = folder.read("TALLIX.DB");
  ASSERT_GE(whole.size(), 3u * 4096);
  const struct {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* reason;
  } cases[] = {
      {"a bit flipped", [](std::string& b) { b[2 * 4096 + 100] ^= 0x10; },
       "TALLIX.DB: page 3 fails its checksum"},
      {"the last page cut short", [](std::string& b) { b.resize(b.size() - 1000); },
       "TALLIX.DB: page 4 is cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = whole;
    c.damage(bytes);
    folder.write("TALLIX.DB", bytes);
    Database database(files, folder.pathOf("TALLIX.DB"), DatabaseAccess::kReadOnly, 0);
    const DatabaseError error = databaseErrorOf([&] { database.exec("SELECT * FROM t"); });
    EXPECT_EQ(error.kind, Kind::kNotValid);
    EXPECT_EQ(error.reason, c.reason);
  }
}

}  // namespace
