#include "platform/database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/database_error.h"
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

}  // namespace
