/*
 * Checks how a node's log is scanned and stored, and how it is read for the history alone. The
 * scan tests write a log in memory, stage a node record, load its position, scan, and compare the
 * screen, the staged bytes, the totals and the positions. These stay in the fixture between scans,
 * so a second scan in a test goes on from where the first one stopped. The history tests work in a
 * temporary folder and query the database after a commit. The last test joins both: a long log is
 * scanned with a history, on one thread and on four, read to its end or failing on the way.
 */
#include "run/scan_and_store_node.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "days/day.h"
#include "errors/error.h"
#include "history/history_store.h"
#include "platform/database.h"
#include "state/record_codec.h"
#include "support/console_lines.h"
#include "support/expect_error.h"
#include "support/fake_clock.h"
#include "support/fake_file_system.h"
#include "support/memory_console.h"
#include "support/state_file_bytes.h"
#include "support/temp_folder.h"

namespace {

using Rows = std::vector<std::string>;

const std::string kReading1 = trimmed(readingLog(1));
const std::string kStoring1 = trimmed(storingLog(1));
const std::string kNothing1 = trimmed(nothingNewInLog(1));
const std::string kNewLog1 = trimmed(foundNewLog(1));

/// A node record whose counts show whether the scan added to them.
NodeRecord recordWithCounts(std::int32_t logLength, std::int32_t readPosition) {
  // The three tables start from different values, so a count added to the wrong one shows: 32 in
  // an hour cell is the base of 30 and two lines, and cannot be mistaken for a speed or weekday
  // count.
  NodeRecord record;
  record.logLength = logLength;
  record.readPosition = readPosition;
  record.speed.fill(10);
  record.weekday.fill(20);
  record.hour.fill(30);
  record.common.fromDate = record.common.toDate = std::string(13, ' ');
  return record;
}

// Holds what a run carries from node to node, so that consecutive scans in one test act like scans
// of later runs. Tests that need fresh totals or a fresh position set them again themselves.
class ScanNodeTest : public ::testing::Test {
 protected:
  // A start date already in the totals keeps a dated connect line from beginning the statistics;
  // the test of the start stamp blanks it first.
  ScanNodeTest() {
    state.logCount = 2;
    totals.fromDate = totals.toDate = "Sun, 01-01-95";
  }

  static std::string logName(int node) { return "ACTIVITY." + std::to_string(node); }

  void writeLog(const std::string& bytes, int node = 1) { files.files[logName(node)] = bytes; }
  void appendLog(const std::string& bytes, int node = 1) { files.files[logName(node)] += bytes; }

  /// The state file as the scan leaves it staged.
  const std::string& stateBytes() const { return staged.bytes; }

  /// A state file of a blank header and the given records of nodes 1, 2, ...
  void writeState(const std::vector<NodeRecord>& nodes) {
    // The header takes the place of record 0, so node n's record begins at n * kRecordLength. The
    // staged bytes are replaced here, but not `staged.header`, which a test has to set on its own.
    std::string bytes(kRecordLength, ' ');
    for (const NodeRecord& node : nodes) bytes += nodeBytes(node);
    staged.bytes = bytes;
  }

  /// Writes the record and loads its position, as the run does before a scan.
  void storeAndLoad(const NodeRecord& record) {
    writeState({record});
    positions[1] = {record.logLength, record.readPosition};
  }

  // Node 1 needs two whole records in the staged bytes, the header's and its own. Shorter bytes
  // throw, so that a missing record fails the test instead of being decoded from nothing.
  NodeRecord storedRecord(int node = 1) const {
    if (stateBytes().size() < (node + 1) * kRecordLength) throw std::runtime_error("not staged");
    return nodeIn(stateBytes(), node);
  }

  // Scans with neither a history nor prepared scans, so the log is read directly from `positions`.
  // An error passes through to the test.
  void scan(int node = 1) {
    scanAndStoreNode(config, state, staged, totals, positions, node, spinner, platform);
  }

  FakeFileSystem files;
  Config config;
  RunState state;
  StagedStateFile staged;
  RunTotals totals;
  NodeTable positions{};
  MemoryConsole console;
  Spinner spinner{console};
  FakeClock clock;
  // The platform and the spinner refer to the members above them, and members are built in the
  // order of declaration, so these must stay below the console, clock and files they use.
  Platform platform{console, clock, files};
};

TEST_F(ScanNodeTest, TheFirstScanReadsTheWholeLogAndAddsToTheStoredCounts) {
  const std::string log =
      "14:05:10 Mark Smith connected at 14400 bps on Mon, 01-02-95\r\n"
      "15:20:03 * DOOR LORD opened\r\n"
      "15:21 Off line\r\n";
  writeLog(log);
  storeAndLoad(recordWithCounts(0, 0));

  scan();

  EXPECT_EQ(console.trimmedRows(), (Rows{kReading1, kStoring1}));
  NodeRecord stored = storedRecord();
  EXPECT_EQ(stored.logLength, static_cast<std::int32_t>(log.size()));
  // Read positions count from 1 and name the next byte to read, so a log read to its end leaves
  // its size plus one.
  EXPECT_EQ(stored.readPosition, static_cast<std::int32_t>(log.size()) + 1);
  NodeRecord expected = recordWithCounts(stored.logLength, stored.readPosition);
  // 14400 bps counts in speed cell 3 and Mon in weekday cell 1; a 2400 bps call goes to speed cell
  // 1 in a later test.
  expected.speed[3] += 1;
  expected.weekday[1] += 1;
  expected.hour[14] += 1;
  // Two lines bear the hour 15 but one is counted: the door line adds to its hour, as it does in
  // the tests below, and the "Off line" line does not.
  expected.hour[15] += 1;
  EXPECT_EQ(stored.speed, expected.speed);
  EXPECT_EQ(stored.weekday, expected.weekday);
  EXPECT_EQ(stored.hour, expected.hour);
  // The date range goes to the run's totals; the node's record keeps its blank dates although the
  // log held a dated call.
  EXPECT_EQ(stored.common.fromDate, std::string(13, ' '));
  EXPECT_EQ(totals.speed[3], 1);
  EXPECT_EQ(totals.doors, 1);
  EXPECT_EQ(totals.toDate, "Mon, 01-02-95");
  EXPECT_EQ(positions[1].readPosition, stored.readPosition);
  EXPECT_EQ(state.errorPhase, ErrorPhase::kNone);
}

TEST_F(ScanNodeTest, AGrownLogIsReadFromWhereTheLastScanStopped) {
  const std::string first = "10:00 * DOOR A\r\n10:01 message left\r\n";
  writeLog(first);
  storeAndLoad(recordWithCounts(0, 0));
  scan();
  appendLog("11:00 * DOOR B\r\n");

  // Fresh totals stand for a later run, so they show what the second scan alone adds. `positions`
  // is left as it was, since it is what tells that scan where to begin.
  RunTotals fresh;
  fresh.fromDate = "Sun, 01-01-95";
  totals = fresh;
  scan();

  EXPECT_EQ(totals.doors, 1);
  EXPECT_EQ(totals.messages, 0);
  EXPECT_EQ(totals.hour[10], 0);
  EXPECT_EQ(totals.hour[11], 1);
  NodeRecord stored = storedRecord();
  EXPECT_EQ(stored.hour[10], 30 + 2);
  EXPECT_EQ(stored.hour[11], 30 + 1);
  EXPECT_EQ(stored.readPosition, static_cast<std::int32_t>(first.size() + 16 + 1));
}

TEST_F(ScanNodeTest, NothingNewLeavesTheRecordUnwritten) {
  const std::string log = "10:00 a\r\n10:01 b\r\n";
  // The two lines are 18 bytes, so a log read to its end stands at position 19.
  const std::int32_t end = static_cast<std::int32_t>(log.size()) + 1;
  const struct {
    std::string bytes;
    std::int32_t readPosition;
  } cases[] = {
      {log, end},
      {log, end + 100},             // beyond the end of a log that has not shrunk
      {log + "10:02 unfini", end},  // the host is still writing the line
      {log + "\x1a\x1a", end},      // marks at the end
      {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes) + " from " + std::to_string(c.readPosition));
    writeLog(c.bytes);
    // The stored length equals the present one, so no case is taken for a shorter, new log, not
    // even the one whose position of 119 lies far past its 18 bytes.
    storeAndLoad(recordWithCounts(static_cast<std::int32_t>(c.bytes.size()), c.readPosition));
    const std::string before = stateBytes();
    console.clear();

    scan();

    EXPECT_EQ(console.trimmedRows(), (Rows{kReading1, kNothing1}));
    EXPECT_EQ(stateBytes(), before);
    EXPECT_EQ(totals.hour, RunTotals{}.hour);
  }
}

TEST_F(ScanNodeTest, AShorterLogIsANewLogReadFromItsStart) {
  writeLog("10:00 a\r\n10:01 b\r\n10:02 c\r\n");
  // A stored length of 1000 against 27 bytes makes the log a new one. The old position of 900 must
  // then be ignored, or nothing would be read; the stored counts are kept and added to.
  storeAndLoad(recordWithCounts(1000, 900));

  scan();

  // The spinner eats the message from its end, one column per line.
  EXPECT_EQ(console.trimmedRows(), (Rows{kReading1, kStoring1 + " # -\\|"}));
  NodeRecord stored = storedRecord();
  EXPECT_EQ(stored.logLength, 27);
  EXPECT_EQ(stored.readPosition, 28);
  EXPECT_EQ(stored.hour[10], 30 + 3);
}

TEST_F(ScanNodeTest, AConsoleThatCannotAnimateShowsNoSpinner) {
  MemoryConsole plain(false);
  writeLog("10:00 a\r\n10:01 b\r\n");
  storeAndLoad(recordWithCounts(1000, 900));

  Platform plainPlatform{plain, clock, files};
  Spinner plainSpinner(plain);
  scanAndStoreNode(config, state, staged, totals, positions, 1, plainSpinner, plainPlatform);

  // The " # 1" is the tail of the longer new-log line, which the storing line is written over.
  // With no spinner to overwrite it, it stays as it was.
  EXPECT_EQ(plain.trimmedRows(), (Rows{kReading1, kStoring1 + " # 1"}));
  // The index moves on with the lines read even where nothing is drawn: two lines, index 2.
  EXPECT_EQ(plainSpinner.index(), 2);
}

TEST_F(ScanNodeTest, AnEmptyNewLogHasNothingToReadAndIsDetectedAgainNextTime) {
  writeLog("");
  storeAndLoad(recordWithCounts(1000, 900));
  const std::string before = stateBytes();

  scan();

  EXPECT_EQ(console.trimmedRows(), (Rows{kReading1, kNewLog1, kNothing1}));
  // The record keeps its old length of 1000. That is why the next scan finds the log shorter again
  // and reports it as new once more, until it has lines to store.
  EXPECT_EQ(stateBytes(), before);
}

TEST_F(ScanNodeTest, EndOfFileMarksStopReadingOnlyAtTheLogsEnd) {
  writeLog("10:00 a\r\n10:01 b\r\n\x1a\x1a");
  storeAndLoad(recordWithCounts(0, 0));

  scan();

  // The position stops at 19, in front of the two marks, so that bytes written after them later
  // are still reached.
  EXPECT_EQ(storedRecord().readPosition, 19);
  EXPECT_EQ(totals.hour[10], 2);
  console.clear();
  scan();
  EXPECT_EQ(console.trimmedRows(), (Rows{kReading1, kNothing1}));

  // The host wrote on: the marks were stray, and the new line is read.
  appendLog("11:02 c\r\n");
  scan();
  EXPECT_EQ(totals.hour[11], 1);
  // The marks count in the position though not in the text: 18 bytes of lines, 2 marks and 9 bytes
  // of the new line make 29, and the next byte is 30.
  EXPECT_EQ(storedRecord().readPosition, 30);
}

TEST_F(ScanNodeTest, ALineFeedWrittenAfterTheRunIsTheRestOfTheLineEnd) {
  writeLog("10:00 a\r");
  storeAndLoad(recordWithCounts(0, 0));
  scan();
  // A carriage return alone ends a line, so all 8 bytes are read and the position is 9, where the
  // line feed will come if the host writes one.
  ASSERT_EQ(storedRecord().readPosition, 9);

  appendLog("\n");
  const std::string before = stateBytes();
  console.clear();
  scan();
  EXPECT_EQ(console.trimmedRows(), (Rows{kReading1, kNothing1}));
  // The late line feed is not worth a write: the stored position stays 9, on that byte, and the
  // following scan has to skip it before it reads the new line.
  EXPECT_EQ(stateBytes(), before);

  appendLog("11:00 b\r\n");
  const int spins = spinner.index();
  scan();
  // One line, with its time stamp in column 1: the line feed was no text.
  EXPECT_EQ(spinner.index(), spins % 4 + 1);
  EXPECT_EQ(totals.hour[11], 1);
  EXPECT_EQ(storedRecord().readPosition, 19);
}

TEST_F(ScanNodeTest, AnUnfinishedLineIsReadWholeOnceTheHostEndsIt) {
  writeLog("10:00 a\r\n11:0");
  storeAndLoad(recordWithCounts(0, 0));
  scan();
  // The position goes back to the start of the unfinished line, byte 10, and not to the end of the
  // log. The line is thus read again as a whole when its end has come.
  EXPECT_EQ(storedRecord().readPosition, 10);
  EXPECT_EQ(totals.hour[11], 0);

  appendLog("1 * DOOR X\r\n");
  scan();
  EXPECT_EQ(totals.hour[11], 1);
  EXPECT_EQ(totals.doors, 1);
  // The 13 bytes of the first scan and the 12 added ones make 25, so the next byte is 26.
  EXPECT_EQ(storedRecord().readPosition, 26);
  EXPECT_EQ(storedRecord().hour[11], 30 + 1);
}

TEST_F(ScanNodeTest, ANegativePositionReadsFromTheStart) {
  writeLog("10:00 a\r\n10:01 b\r\n");
  // With a stored length of 0 the log does not count as shorter, so it is the negative position
  // itself that must be taken as the first byte.
  storeAndLoad(recordWithCounts(0, -5));

  scan();

  EXPECT_EQ(totals.hour[10], 2);
  EXPECT_EQ(storedRecord().readPosition, 19);
}

TEST_F(ScanNodeTest, TheFirstDatedConnectLineStampsTheStartOfTheStatistics) {
  const std::string blankHeader(kRecordLength, ' ');
  const struct {
    std::string log;
    std::string fromDate;
    std::string header;  // bytes 102 to 119: the start date and time
  } cases[] = {
      {"at 2400 bps on Tue, 01-03-95\r\n", "Tue, 01-03-95", "01-03-199500:00:00"},
      // Another use of "bps on " makes no stamp and gives way to the next connect line.
      {"9600 bps on demand\r\nat 2400 bps on Tue, 01-03-95\r\n", "Tue, 01-03-95",
       "01-03-199500:00:00"},
      // A date without a month makes no stamp, yet it holds the start.
      {"at 2400 bps on Mon, 00-02-95\r\nat 2400 bps on Tue, 01-03-95\r\n", "Mon, 00-02-95",
       blankHeader.substr(102, 18)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    writeLog(c.log);
    storeAndLoad(recordWithCounts(0, 0));
    // A blank start lets the first dated connect line set it. It is blanked again for each case
    // because the case before has filled it.
    totals.fromDate = std::string(13, ' ');
    // A known date in the header shows whether a stamp was made: a case without one must leave
    // both this field and the header's bytes as they were.
    staged.header.startDate = "03-15-1995";

    scan();

    EXPECT_EQ(totals.fromDate, c.fromDate);
    EXPECT_EQ(totals.toDate, "Tue, 01-03-95");
    EXPECT_EQ(stateBytes().substr(102, 18), c.header);
    // In the last case the date without a month already holds the start of the statistics, so the
    // valid date after it moves the end of the range but can no longer stamp the header.
    EXPECT_EQ(staged.header.startDate,
              c.header == blankHeader.substr(102, 18) ? "03-15-1995" : "01-03-1995");
  }
}

TEST_F(ScanNodeTest, BinaryGarbageAndHugeLinesAreReadToTheirEnd) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string log;
  for (int i = 0; i < 200000; ++i) {
    char c = static_cast<char>(random());
    // End-of-file marks become zero bytes, so no mark can affect where the reading stops and the
    // expected position is simply the log's size plus one.
    log += c == '\x1a' ? '\0' : c;
  }
  // A line of 3,145,728 characters and one of 1000 zero bytes follow. Both are ended, because an
  // unfinished last line would hold the position back.
  log += std::string(3 << 20, 'x') + "\r\n" + std::string(1000, '\0') + "\r\n";
  writeLog(log);
  storeAndLoad(recordWithCounts(0, 0));

  scan();

  EXPECT_EQ(storedRecord().readPosition, static_cast<std::int32_t>(log.size()) + 1);
}

TEST_F(ScanNodeTest, ALogThatCannotBeOpenedOrReadChangesNothing) {
  const struct {
    const char* name;
    std::string dataDir;
    FileOperation failing;
    int code;
    int step;
    ErrorPhase phase;
  } cases[] = {
      {"missing", "", FileOperation::kOpen, error_code::kFileNotFound, 55, ErrorPhase::kOpeningLog},
      {"in a missing folder", "missing-folder/", FileOperation::kOpen, error_code::kPathNotFound,
       55, ErrorPhase::kOpeningLog},
      {"not a regular file", "", FileOperation::kOpen, error_code::kPathAccess, 55,
       ErrorPhase::kOpeningLog},
      {"failing to be read", "", FileOperation::kRead, error_code::kDeviceFailure, 64,
       ErrorPhase::kReadingLog},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem logs;
    Platform faulty{console, clock, logs};
    config.dataDir = c.dataDir;
    // The path-access case needs a file that exists but is not a regular one; the two cases before
    // it need no file at all.
    if (c.code == error_code::kPathAccess) logs.specialFiles.insert("ACTIVITY.2");
    if (c.failing == FileOperation::kRead) {
      std::string log;
      while (log.size() < 300000) log += "10:00 * DOOR A\r\n";  // more than one block
      logs.files["ACTIVITY.2"] = log;
      logs.failOn(FileOperation::kRead, EIO, "ACTIVITY.2", 5);  // past the first block
    }
    // Node 2 has values other than zero here and in `positions`, so a record or position that was
    // reset shows as clearly as one that was advanced.
    writeState({recordWithCounts(0, 0), recordWithCounts(50, 40)});
    const std::string stagedBefore = stateBytes();
    positions[2] = {50, 40};
    const RunTotals before = totals;
    console.clear();

    // The fixture's `scan` works on its own files, so the faulty platform of this case is passed
    // by hand.
    auto scanNodeTwo = [&] {
      scanAndStoreNode(config, state, staged, totals, positions, 2, spinner, faulty);
    };
    EXPECT_TRUE(failsWith(scanNodeTwo, c.code, c.step));
    EXPECT_EQ(state.errorPhase, c.phase);
    EXPECT_EQ(positions[2].logLength, 50);
    EXPECT_EQ(positions[2].readPosition, 40);
    // In the read failure, whole lines had been read before the error. The totals must still be
    // the old ones, since they are joined after the log has been read to its end.
    EXPECT_EQ(totals.hour, before.hour);
    EXPECT_EQ(totals.doors, before.doors);
    EXPECT_EQ(stateBytes(), stagedBefore);
    EXPECT_EQ(console.trimmedRow(1), trimmed(readingLog(2)));
  }
}

TEST_F(ScanNodeTest, ALogPastTwoGibibytesSaysSoAndKeepsAStorableLength) {
  writeLog("10:00 a\r\n");
  // The shift is made in 64 bits because 3 << 30 does not fit an int. The file itself stays 9
  // bytes long; just the length it reports is past 2 GiB.
  files.reportedLengths["ACTIVITY.1"] = std::int64_t{3} << 30;
  storeAndLoad(recordWithCounts(0, 0));

  scan();

  EXPECT_EQ(console.trimmedRows(),
            (Rows{kReading1, "         *** Log # 1 is past 2 GiB: the rest waits for a /RB backup",
                  kStoring1}));
  // The record's length field is 32 bits wide, so 3221225472 is stored as the largest value it can
  // hold. The position comes from the 9 bytes really read.
  EXPECT_EQ(storedRecord().logLength, 2147483647);
  EXPECT_EQ(storedRecord().readPosition, 10);
}

TEST_F(ScanNodeTest, ANodeCountPastWhatItsRecordHoldsJoinsTheTotalsAsStored) {
  std::string log;
  for (int i = 0; i < 5; ++i) log += "10:00 at 2400 bps on Mon, 01-02-95\r\n";
  writeLog(log);
  NodeRecord nearlyFull = recordWithCounts(0, 0);
  nearlyFull.speed[1] = 32765;
  storeAndLoad(nearlyFull);
  totals.speed[1] = 32765 + 100;  // node 1's stored count and another node's

  scan();

  EXPECT_EQ(storedRecord().speed[1], 32767);
  // The record takes 2 of the 5 calls, from 32765 to its limit of 32767, and the totals grow by
  // the same 2, from 32865 to 32867. Adding all 5 would part the totals from the sum of the
  // records. The hour count has room, so it gains the full 5.
  EXPECT_EQ(totals.speed[1], 32767.0f + 100);
  EXPECT_EQ(totals.hour[10], 5.0f);
}

/// A data directory on the disk, where the history is read as a run reads it.
class HistoryAloneTest : public ::testing::Test {
 protected:
  HistoryAloneTest() { config.dataDir = folder.path() + "/"; }

  /// Reads node 1's log for the history alone in a run of its own, as a reset
  /// does before the log goes.
  void readForTheReset(ReplacedLog replaced) {
    // A new history object for each reading means that what a later reading knows of the log comes
    // from the database, as it would in another run.
    RunHistory history(config, platform);
    readForHistoryAlone(config, state, 1, platform, history, replaced);
    history.commitBeforeTheLogs();
  }

  // Opens the database anew and read-only, so a figure shows what has been committed and the query
  // cannot create a missing database.
  std::int64_t historyFigure(const std::string& sql) {
    return Database(files, folder.pathOf("TALLIX.DB"), DatabaseAccess::kReadOnly, 0)
        .singleInteger(sql);
  }
  std::int64_t callsInTheHistory() { return historyFigure("SELECT sum(calls) FROM days"); }

  TempFolder folder;
  PosixFileSystem files;
  Config config;
  RunState state;
  MemoryConsole console;
  FakeClock clock;
  Platform platform{console, clock, files};
};

const std::string kCall = "10:00 Ann connected at 2400 bps on Mon, 03-13-95\r\n";

TEST_F(HistoryAloneTest, ReadsOnFromTheHistorysMarkAndShowsNothing) {
  folder.write("ACTIVITY.1", kCall + kCall);
  readForTheReset(ReplacedLog::kRead);
  folder.append("ACTIVITY.1", kCall);
  readForTheReset(ReplacedLog::kRead);
  readForTheReset(ReplacedLog::kRead);  // nothing new

  // The first reading brings two calls, the second the appended one, the third none. A reading
  // that began at the first byte each time would count more.
  EXPECT_EQ(callsInTheHistory(), 3);
  // A call line is 50 bytes, so the mark after three of them is 151.
  EXPECT_EQ(historyFigure("SELECT read_position FROM logs WHERE node = 1"),
            static_cast<std::int64_t>(3 * kCall.size() + 1));
  EXPECT_EQ(console.trimmedRows(), Rows{});
  EXPECT_EQ(state.errorPhase, ErrorPhase::kNone);
}

// A log that no longer holds what the history read: one the host or a tool
// replaced is read from its first byte; one that may be the successor of a log
// a reset took is left for the scan after the reset.
TEST_F(HistoryAloneTest, AReplacedLogIsReadOrLeftAsTheResetSays) {
  for (ReplacedLog replaced : {ReplacedLog::kRead, ReplacedLog::kLeft}) {
    const bool read = replaced == ReplacedLog::kRead;
    SCOPED_TRACE(read ? "read" : "left");
    // Each pass begins its history anew; otherwise the calls and events of the first pass would be
    // in the figures of the second.
    std::filesystem::remove(folder.pathOf("TALLIX.DB"));
    folder.write("ACTIVITY.1", kCall + kCall);
    readForTheReset(ReplacedLog::kRead);
    const std::string successor = "11:00 Bob connected at 2400 bps on Mon, 03-13-95\r\n";
    folder.write("ACTIVITY.1", successor);
    readForTheReset(replaced);

    // Read, the successor's one call joins the two already kept, which a replaced log does not
    // take back. Left, the history stays at two.
    EXPECT_EQ(callsInTheHistory(), read ? 3 : 2);
    EXPECT_EQ(historyFigure("SELECT count(*) FROM events WHERE kind = 'replaced log'"),
              read ? 1 : 0);
    // The successor is 50 bytes long, so its mark is 51; left unread, the mark stays at 101,
    // behind the two calls of the old log.
    EXPECT_EQ(historyFigure("SELECT read_position FROM logs WHERE node = 1"),
              static_cast<std::int64_t>(read ? successor.size() + 1 : 2 * kCall.size() + 1));
    EXPECT_EQ(console.trimmedRows(), Rows{});
  }
}

TEST_F(HistoryAloneTest, AMissingLogHasNothingForTheHistory) {
  readForTheReset(ReplacedLog::kRead);
  EXPECT_FALSE(folder.exists("TALLIX.DB"));
  EXPECT_EQ(console.trimmedRows(), Rows{});
  // Opening the log fails, which sets the phase in an ordinary scan; a reading for the history
  // alone swallows the error and must clear the phase, or a later failure could be reported as
  // this one.
  EXPECT_EQ(state.errorPhase, ErrorPhase::kNone);
}

}  // namespace

namespace {

/// A log of a call a day from 1991 on, `days` of them.
std::string logOfDays(int days) {
  std::string log;
  Day day = *dayOfIsoText("1991-01-01");
  char field[16];
  // The weekday stays Mon whatever the date. The two-digit years stay distinct as long as the log
  // covers less than a century; 10000 days end in May 2018.
  for (int i = 0; i < days; ++i, day = nextDay(day)) {
    std::snprintf(field, sizeof field, "%02u-%02u-%02d", static_cast<unsigned>(day.month()),
                  static_cast<unsigned>(day.day()), static_cast<int>(day.year()) % 100);
    log += std::string("10:00 Ann connected at 2400 bps on Mon, ") + field + "\r\n";
  }
  return log;
}

}  // namespace

// A log of years hands its days to the history as it goes, not all at its
// end; they count only with the node's end, so that a log that fails half way
// leaves none of them.
TEST_F(ScanNodeTest, ALongLogsDaysReachTheHistoryAsTheyComeAndCountOnlyWithItsEnd) {
  constexpr int kDays = 10000;  // more than one block of the reader
  clock.date = "12-23-2026";
  const std::string log = logOfDays(kDays);

  HistoryLookup lookup{.markOf = [](int) { return LogMark{}; },
                       .runDate = *dayOfIsoText("2026-12-23")};
  std::size_t handedOver = 0;
  DaysCounted days;
  // Adds the days up as they are handed over, so that they can be joined below with those left at
  // the end of the scan.
  lookup.addDaysSoFar = [&](int, const DaysCounted& some) {
    ++handedOver;
    for (const auto& [day, counts] : some) addCounts(days[day], counts);
  };
  files.files["ACTIVITY.1"] = log;
  const NodeScan found = scanNode(config, state, totals, {}, 1, spinner, platform, &lookup);
  ASSERT_TRUE(found.history);
  for (const auto& [day, counts] : found.history->days) addCounts(days[day], counts);
  EXPECT_GT(handedOver, 0u);
  // Fewer days at the end than in the log prove that some were let go on the way, so memory need
  // not hold them all until the end.
  EXPECT_LT(found.history->days.size(), static_cast<std::size_t>(kDays));
  // Entries whose counts are all zero are dropped first, so the size is the number of days with
  // something counted.
  std::erase_if(days, [](const auto& day) { return day.second == DayCounts{}; });
  EXPECT_EQ(days.size(), static_cast<std::size_t>(kDays));

  for (const auto& [failing, jobs] : {std::pair{false, 1}, {true, 1}, {false, 4}, {true, 4}}) {
    SCOPED_TRACE(std::string(failing ? "failing half way" : "read to its end") + " on " +
                 std::to_string(jobs) + " threads");
    FakeFileSystem disk;
    Platform onDisk{console, clock, disk};
    disk.files["ACTIVITY.1"] = log;
    if (failing) disk.failOn(FileOperation::kRead, EIO, "ACTIVITY.1", 3);
    writeState({recordWithCounts(0, 0)});
    positions[1] = {};
    RunHistory history(config, onDisk);
    history.stateFileLoaded(staged);
    std::optional<NodeScans> scans;
    // With one job there are no prepared scans and the node is scanned directly; with four, the
    // same call takes its result from `scans`. Both ways must give the same figures.
    if (jobs > 1) scans.emplace(config, state, onDisk, &history, positions, 1, 1, jobs);
    bool failed = false;
    try {
      scanAndStoreNode(config, state, staged, totals, positions, 1, spinner, onDisk, &history,
                       scans ? &*scans : nullptr);
    } catch (const Error&) {
      failed = true;
    }
    // The scans were given the address of the history, so they are ended before the history is
    // committed.
    scans.reset();
    EXPECT_EQ(failed, failing);
    // The run is committed even after the failure. Finding no days then shows that those handed
    // over before the error were dropped, not merely left uncommitted.
    history.commitRun("scan", true);
    Database database(disk, "TALLIX.DB", DatabaseAccess::kReadOnly, 0);
    const std::int64_t counted = failing ? 0 : kDays;
    EXPECT_EQ(database.singleInteger("SELECT count(*) FROM days"), counted);
    // SQL gives NULL for a sum over no rows, so the failing cases need `coalesce` to compare with
    // 0.
    EXPECT_EQ(database.singleInteger("SELECT coalesce(sum(calls), 0) FROM board_days"), counted);
  }
}
