/*
 * Runs the state file operations on a fake file system and a fake clock that reads 03-15-1995
 * 14:05:09. Two copies of the data matter throughout: the file's own bytes in `files`, and
 * `staged.bytes`, where a run collects its changes until it stores them whole. The tests check
 * which of the two an operation changes. They compare raw bytes as well as decoded fields, so that
 * damage to a neighbouring record or an unused field shows. Failure tests also check the error
 * code and the step number that was current.
 */
#include "state/state_file.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "errors/error.h"
#include "errors/steps.h"
#include "state/record_codec.h"
#include "support/expect_error.h"
#include "support/fake_clock.h"
#include "support/fake_file_system.h"
#include "support/memory_console.h"
#include "support/state_file_bytes.h"

namespace {

/// A node record with counts that differ in every field, and common fields
/// that a node other than node 1 would never hold, to show what is read.
NodeRecord sampleNode(int seed) {
  // The expected sums in the tests come from these formulas: seed 2 gives speeds 200 to 211,
  // weekdays 20 to 26 and hours 2 to 25.
  NodeRecord node;
  node.logLength = 1000 * seed;
  node.readPosition = 900 * seed + 1;
  for (int i = 0; i < 12; ++i) node.speed[i] = static_cast<std::int16_t>(seed * 100 + i);
  for (int i = 0; i < 7; ++i) node.weekday[i] = static_cast<std::int16_t>(seed * 10 + i);
  for (int i = 0; i < 24; ++i) node.hour[i] = static_cast<std::int16_t>(seed + i);
  // Doors and minutes depend on the seed, so they tell which node's record the common totals came
  // from: 1 and 601 mean node 1.
  node.common = {"Mon, 01-02-95",
                 "Fri, 03-10-95",
                 static_cast<std::int16_t>(seed),
                 2,
                 3,
                 4,
                 5,
                 static_cast<std::int16_t>(600 + seed)};
  return node;
}

// Holds the fakes and the state of one run. Each test gets a fresh instance, so no file or staged
// change carries over to the next.
class StateFileTest : public ::testing::Test {
 protected:
  StateFileTest() {
    config.dataDir = "data/";
    // The folder has to exist, or opening the state file fails with a path error.
    files.folders.insert("data");
  }

  // Looking up with `[]` adds an empty entry for a path that is absent, so a test for the file's
  // existence has to come before this call.
  std::string fileBytes() { return files.files[kPath]; }
  void writeFile(const std::string& bytes) { files.files[kPath] = bytes; }
  /// Puts `bytes` in the file and loads its header, as a run begins.
  void stage(const std::string& bytes) {
    writeFile(bytes);
    staged = loadHeader(config, platform);
  }

  /// Record `number` (from 1) of the staged file.
  std::string stagedRecord(int number) const { return bytesOf(recordIn(staged.bytes, number)); }
  // Reads the stored file, where `stagedRecord` reads the run's copy; the two differ between
  // staging a change and storing it.
  std::string recordAt(int number) { return bytesOf(recordIn(fileBytes(), number)); }

  const std::string kPath = "data/TALLIX.DAT";
  FakeFileSystem files;
  FakeClock clock;
  MemoryConsole console;
  // Works on the fakes themselves, so what is written through it can be read back from `files`.
  Platform platform{console, clock, files};
  Config config;
  StagedStateFile staged;
  RunState state;
};

TEST_F(StateFileTest, InitialisingANewFileWritesTheHeaderAndBlankNodeRecords) {
  state.logCount = 2;
  staged = loadHeader(config, platform);
  initialiseStateFile(config, staged, state.logCount, platform);

  const std::string node = blankNodeBytes();
  // The header fields take 84 + 10 + 8 + 10 + 8 + 12 = 132 bytes; with two node records that makes
  // 3 * 132 = 396.
  std::string expected = kMarkerField + "03-15-1995" + "14:05:09" + "03-15-1995" + "14:05:09" +
                         std::string(12, '\0') + node + node;
  ASSERT_EQ(expected.size(), 396u);
  EXPECT_EQ(fileBytes(), expected);
  // The staged texts must follow the new header too, as the rest of the run reads them and not the
  // file.
  EXPECT_EQ(staged.header.lastRunDate, "03-15-1995");
  EXPECT_EQ(staged.header.lastRunTime, "14:05:09");
  EXPECT_EQ(staged.header.startDate, "03-15-1995");
  EXPECT_EQ(staged.header.startTime, "14:05:09");
}

TEST_F(StateFileTest, InitialisingKeepsTheHeaderTailAndTheRecordsOfFormerNodes) {
  // Exactly the 12 bytes of the tail. None of them is zero, because a string built from a literal
  // stops at the first zero byte.
  std::string tail = "tail\x01\x02\x03\x04\x05\x06\x07\xFF";
  std::string former4 = nodeBytes(sampleNode(4));
  std::string former5 = nodeBytes(sampleNode(5));
  // A file for five nodes, initialised below for three: records 2 to 4 are cleared, while records
  // 5 and 6 belong to nodes no longer configured and must survive.
  writeFile(headerBytes("01-02-1995", "09:00:00", "01-01-1995", "00:00:00", tail) +
            nodeBytes(sampleNode(1)) + nodeBytes(sampleNode(2)) + nodeBytes(sampleNode(3)) +
            former4 + former5);
  staged = loadHeader(config, platform);
  state.logCount = 3;

  initialiseStateFile(config, staged, state.logCount, platform);

  EXPECT_EQ(fileBytes().size(), 6u * 132);
  EXPECT_EQ(recordAt(1), headerBytes("03-15-1995", "14:05:09", "03-15-1995", "14:05:09", tail));
  for (int record = 2; record <= 4; ++record) {
    SCOPED_TRACE(record);
    EXPECT_EQ(recordAt(record), nodeBytes(NodeRecord{}));
  }
  EXPECT_EQ(recordAt(5), former4);
  EXPECT_EQ(recordAt(6), former5);
}

// The missing header reads as zero bytes, so the third character of the last-run date is not "-"
// and the header is invalid. The start defaults to the clock's reading in memory, while the file
// stays empty.
TEST_F(StateFileTest, LoadingTheHeaderOfAMissingFileCreatesItEmptyAndStartsNow) {
  staged = loadHeader(config, platform);

  EXPECT_TRUE(files.files.contains(kPath));
  EXPECT_EQ(fileBytes(), "");
  EXPECT_FALSE(headerIsValid(staged.header.lastRunDate));
  EXPECT_EQ(staged.header.lastRunDate, std::string(10, '\0'));
  EXPECT_EQ(staged.header.lastRunTime, std::string(8, '\0'));
  EXPECT_EQ(staged.header.startDate, "03-15-1995");
  EXPECT_EQ(staged.header.startTime, "14:05:09");
}

TEST_F(StateFileTest, LoadingTheHeaderKeepsEveryByteAndDefaultsOnlyAStartWithoutAMonth) {
  // The cut file ends after 84 + 10 + 3 = 97 bytes and the rest reads as zeros, so its start date
  // has no month and becomes now. A month of "xx" counts as 0 as well. A start in the future is
  // kept, because the month is all that is looked at.
  struct Case {
    const char* name;
    std::string file;
    bool valid;
    std::string lastRunTime, startDate, startTime;
  } cases[] = {
      {"written by TALLIX", headerBytes("03-15-1995", "12:00", "03-14-1995", "10:00:00"), true,
       "12:00   ", "03-14-1995", "10:00:00"},
      {"cut short inside the last-run time", (kMarkerField + "03-15-1995" + "10:"), true,
       std::string("10:\0\0\0\0\0", 8), "03-15-1995", "14:05:09"},
      {"not TALLIX's", std::string(132, 'x'), false, "xxxxxxxx", "03-15-1995", "14:05:09"},
      {"a start a day ahead", headerBytes("03-15-1995", "14:05:09", "03-16-1995", "14:05:09"), true,
       "14:05:09", "03-16-1995", "14:05:09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(c.file);
    const Header loaded = loadHeader(config, platform).header;
    EXPECT_EQ(headerIsValid(loaded.lastRunDate), c.valid);
    EXPECT_EQ(loaded.lastRunTime, c.lastRunTime);
    EXPECT_EQ(loaded.startDate, c.startDate);
    EXPECT_EQ(loaded.startTime, c.startTime);
    // The default start is not written back: loading leaves the file as it was.
    EXPECT_EQ(fileBytes(), c.file);
  }
}

TEST_F(StateFileTest, AMissingDataDirectoryFailsWhereTheFileIsFirstReadOrReplaced) {
  config.dataDir = "missing/";
  state.logCount = 1;
  RunTotals totals;
  EXPECT_TRUE(failsWith([&] { loadHeader(config, platform); }, error_code::kPathNotFound, 23));
  // `staged` was never loaded here, which does not matter: opening the replacement fails before
  // the staged bytes are used.
  EXPECT_TRUE(failsWith([&] { initialiseStateFile(config, staged, state.logCount, platform); },
                        error_code::kPathNotFound, 4001));
  EXPECT_TRUE(failsWith([&] { replaceStateFile(config, files); }, error_code::kPathNotFound, 97));
  EXPECT_FALSE(files.files.contains("missing/TALLIX.DAT"));
}

TEST_F(StateFileTest, AFailedStoreLeavesTheFileAsItWasAtEachOfItsSteps) {
  const std::string before =
      headerBytes("03-14-1995", "09:00:00", "03-14-1995", "09:00:00") + nodeBytes(sampleNode(1));
  // The step tells how far the store got. Opening the replacement fails at 97 or 4001; writing,
  // flushing and renaming all happen under the last step entered, 101 for the common data and 4008
  // for an initialisation.
  struct Case {
    const char* name;
    FileOperation operation;
    int systemError;
    int code;
    int step;
    bool initialise;
  } cases[] = {
      {"common data: no room for the new file", FileOperation::kOpen, ENOSPC, 61, 97, false},
      {"common data: the disk fills up", FileOperation::kWrite, ENOSPC, 61, 101, false},
      {"common data: the flush fails", FileOperation::kFlush, EIO, 57, 101, false},
      {"common data: the rename fails", FileOperation::kRename, EACCES, 75, 101, false},
      {"initialisation: no room for the new file", FileOperation::kOpen, EDQUOT, 61, 4001, true},
      {"initialisation: the disk fills up", FileOperation::kWrite, ENOSPC, 61, 4008, true},
      {"initialisation: the flush fails", FileOperation::kFlush, EIO, 57, 4008, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem failing;
    failing.folders.insert("data");
    failing.files[kPath] = before;
    Platform faulty{console, clock, failing};
    StagedStateFile run = loadHeader(config, faulty);
    RunTotals totals;
    // Set after the header is loaded, so that the failure meets the store and not the reading
    // before it.
    failing.failOn(c.operation, c.systemError, kPath);
    auto store = [&] {
      if (c.initialise) return initialiseStateFile(config, run, 1, faulty);
      // The replacement is opened while the argument is evaluated, before `updateCommonData`
      // enters its own steps. The temporary owner lives until the end of the statement, so the
      // reference stays valid throughout the call.
      updateCommonData(run, totals, clock, *replaceStateFile(config, failing));
    };
    EXPECT_TRUE(failsWith(store, c.code, c.step));
    // The staged copy may have changed by now, but the file must still hold the previous run's
    // statistics.
    EXPECT_EQ(failing.files[kPath], before);
  }
}

TEST_F(StateFileTest, LoadingNodeRecordsAddsEveryNodeAndTakesTheCommonTotalsFromNodeOne) {
  stage(headerBytes("03-15-1995", "14:05:09", "03-14-1995", "10:00:00") + nodeBytes(sampleNode(1)) +
        nodeBytes(sampleNode(2)) + nodeBytes(sampleNode(3)));
  state.logCount = 3;
  state.firstNode = state.lastNode = 2;  // one node scanned, all of them counted
  RunTotals totals;
  // Stale values show that the common totals are replaced: adding would give 100 doors, not 1.
  totals.doors = 99;
  totals.fromDate = "stale";
  NodeTable positions;

  loadNodeRecords(staged, state, totals, positions);

  for (int node = 1; node <= 3; ++node) {
    SCOPED_TRACE(node);
    EXPECT_EQ(positions[node].logLength, 1000 * node);
    EXPECT_EQ(positions[node].readPosition, 900 * node + 1);
  }
  EXPECT_EQ(totals.speed[0], 600.0f);
  // 111 + 211 + 311 over the three nodes; likewise `weekday[6]` is 16 + 26 + 36 = 78 and
  // `hour[23]` is 24 + 25 + 26 = 75.
  EXPECT_EQ(totals.speed[11], 633.0f);
  EXPECT_EQ(totals.weekday[6], 78.0f);
  EXPECT_EQ(totals.hour[23], 75.0f);
  EXPECT_EQ(totals.fromDate, "Mon, 01-02-95");
  EXPECT_EQ(totals.toDate, "Fri, 03-10-95");
  EXPECT_EQ(totals.doors, 1.0f);
  EXPECT_EQ(totals.newUsers, 2.0f);
  EXPECT_EQ(totals.messages, 5.0f);
  EXPECT_EQ(totals.minutesLogged, 601.0f);
  // The loop leaves the last node it loaded. Node 2, the one scanned, is within the log count and
  // is not loaded a second time.
  EXPECT_EQ(state.currentNode, 3);
}

TEST_F(StateFileTest, ASingleNodeBeyondTheLogCountResumesWithoutBeingCounted) {
  stage(headerBytes("03-15-1995", "14:05:09", "03-14-1995", "10:00:00") + nodeBytes(sampleNode(1)) +
        nodeBytes(sampleNode(2)) + nodeBytes(sampleNode(3)) + nodeBytes(sampleNode(4)) +
        nodeBytes(sampleNode(5)));
  // With two logs configured, naming node 5 alone loads its position, so its scan can resume. The
  // range 1 to 2 names no node beyond the log count, so node 5 stays at zero.
  struct Case {
    int firstNode, lastNode;
    std::int32_t node5Length;
  } cases[] = {{5, 5, 5000}, {1, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstNode);
    RunState scan;
    scan.logCount = 2;
    scan.firstNode = c.firstNode;
    scan.lastNode = c.lastNode;
    RunTotals totals;
    NodeTable positions;
    loadNodeRecords(staged, scan, totals, positions);
    EXPECT_EQ(positions[5].logLength, c.node5Length);
    // Node 3 lies beyond the log count and is not the scanned node, so it is skipped although the
    // file has its record.
    EXPECT_EQ(positions[3].logLength, 0);
    EXPECT_EQ(totals.speed[0], 300.0f);  // nodes 1 and 2 only
  }
}

TEST_F(StateFileTest, StoringANodeAddsItsTalliesAndWritesBackTheFieldsAfterTheCounts) {
  NodeRecord stored = sampleNode(2);
  // Close to the upper limit: the tally of 10 leads to 32770, which is held at 32767. The hour
  // below already stands at the lower limit and cannot fall further.
  stored.speed[3] = 32760;
  stored.hour[0] = -32768;
  std::string header = headerBytes("03-15-1995", "14:05:09", "03-14-1995", "10:00:00");
  std::string node1 = nodeBytes(sampleNode(1));
  std::string node3 = nodeBytes(sampleNode(3));
  std::string storedBytes = nodeBytes(stored);
  stage(header + node1 + storedBytes + node3);
  const std::string onDisk = fileBytes();
  NodeTallies tallies;
  tallies.speed[0] = 3;
  tallies.speed[3] = 10;
  tallies.weekday[6] = 1;
  tallies.hour[0] = -1;
  tallies.hour[23] = 2.5f;

  // Node 2 is record 3, between two records that must come through unchanged.
  NodeTallies growth = storeNodeRecord(staged, 2, {123456, -7}, tallies);

  EXPECT_EQ(fileBytes(), onDisk);  // staged: the file changes when the run stores it whole
  EXPECT_EQ(staged.bytes.size(), 4u * 132);
  NodeRecord written = nodeIn(staged.bytes, 2);
  EXPECT_EQ(written.logLength, 123456);
  EXPECT_EQ(written.readPosition, -7);
  EXPECT_EQ(written.speed[0], 203);
  EXPECT_EQ(written.speed[1], 201);
  EXPECT_EQ(written.speed[3], 32767);
  EXPECT_EQ(written.weekday[6], 27);
  EXPECT_EQ(written.hour[0], -32768);
  EXPECT_EQ(written.hour[23], 28);  // 25 + 2.5 goes to the even neighbour
  // The two positions take 8 bytes and the 43 counts 86, so the common fields begin at 94. They
  // must go back as read, even for a node that does not use them.
  EXPECT_EQ(stagedRecord(3).substr(94), storedBytes.substr(94));
  EXPECT_EQ(stagedRecord(1), header);
  EXPECT_EQ(stagedRecord(2), node1);
  EXPECT_EQ(stagedRecord(4), node3);
  // What the totals gain is what the record could hold.
  EXPECT_EQ(growth.speed[0], 3.0f);
  // 32767 - 32760: the growth is what the field took, not the 10 tallied. It can also exceed the
  // tally through rounding, as in `hour[23]`, where 2.5 becomes 3.
  EXPECT_EQ(growth.speed[3], 7.0f);
  EXPECT_EQ(growth.hour[0], 0.0f);
  EXPECT_EQ(growth.hour[23], 3.0f);
}

TEST_F(StateFileTest, RaisingTheLogCountReadsNewNodesAsZerosAndStoringExtendsTheFile) {
  state.logCount = 2;
  staged = loadHeader(config, platform);
  initialiseStateFile(config, staged, state.logCount, platform);
  std::string initialised = fileBytes();

  // More nodes than the file was initialised for: it ends after record 3, so nodes 3 to 5 have no
  // bytes in it yet.
  state.logCount = 5;
  state.firstNode = 1;
  state.lastNode = 5;
  RunTotals totals;
  NodeTable positions;
  positions[4] = {77, 1};  // stale values are replaced by what the file holds
  loadNodeRecords(staged, state, totals, positions);
  EXPECT_EQ(positions[4].logLength, 0);
  EXPECT_EQ(positions[4].readPosition, 0);
  // Reading beyond the end must not make the file longer; storing a node is what extends the
  // staged bytes.
  EXPECT_EQ(fileBytes(), initialised);

  NodeTallies tallies;
  tallies.weekday[2] = 4;
  storeNodeRecord(staged, 5, {500, 501}, tallies);

  std::string bytes = staged.bytes;
  ASSERT_EQ(bytes.size(), 6u * 132);
  EXPECT_EQ(bytes.substr(0, 396), initialised);
  // Storing node 5 fills the gap for nodes 3 and 4 with 2 * 132 = 264 zero bytes.
  EXPECT_EQ(bytes.substr(396, 264), std::string(264, '\0'));
  NodeRecord written = nodeIn(bytes, 5);
  EXPECT_EQ(written.logLength, 500);
  EXPECT_EQ(written.readPosition, 501);
  EXPECT_EQ(written.weekday[2], 4);
  // Record 6 starts at 660. Its date texts were decoded from zero bytes and go back as zeros, not
  // as the blanks an initialised record has.
  EXPECT_EQ(bytes.substr(660 + 94), std::string(38, '\0'));
}

TEST_F(StateFileTest, StampingTheStartDateCountsFromMidnightOfThatDay) {
  std::string tail = "kept\x01\x02\x03\x04\x05\x06\x07\xFF";
  std::string nodes = nodeBytes(sampleNode(1)) + nodeBytes(sampleNode(2));
  stage(headerBytes("03-14-1995", "09:00:00", "03-14-1995", "09:00:00", tail) + nodes);

  stampStartDate(staged, clock, "01-02-1995");

  // The last run takes the clock's time, but the start takes the given date at midnight. Comparing
  // all the bytes also shows that the tail and the node records are untouched.
  EXPECT_EQ(staged.bytes,
            headerBytes("03-15-1995", "14:05:09", "01-02-1995", "00:00:00", tail) + nodes);
  EXPECT_EQ(staged.header.lastRunDate, "03-15-1995");
  EXPECT_EQ(staged.header.lastRunTime, "14:05:09");
  EXPECT_EQ(staged.header.startDate, "01-02-1995");
  EXPECT_EQ(staged.header.startTime, "00:00:00");
  // The clock is read while the step is held, so a failure there would be reported under it.
  EXPECT_EQ(clock.stepOfLastReading, step::kStampStartDate);
}

TEST_F(StateFileTest, UpdatingTheCommonDataStampsTheLastRunAndStoresTheTotalsInNodeOne) {
  std::string tail = "kept\x01\x02\x03\x04\x05\x06\x07\xFF";
  // An unusual marker shows that this update leaves the marker alone, unlike an initialisation or
  // a start-date stamp, which write it anew.
  HeaderRecord foreign{"not the usual marker", "03-14-1995", "09:00:00",
                       "01-02-1995",           "00:00:00",   {}};
  std::copy_n(tail.begin(), 12, foreign.tail.begin());
  std::string header = bytesOf(encodeHeader(foreign));
  std::string node1 = nodeBytes(sampleNode(1));
  std::string node2 = nodeBytes(sampleNode(2));
  stage(header + node1 + node2);
  state.logCount = 2;
  state.firstNode = state.lastNode = 2;  // record 2 is written all the same
  RunTotals totals;
  totals.speed[0] = 9999;  // counts belong to the node records, not here
  totals.fromDate = "Mon, 01-02-95";
  totals.toDate = "Fri";
  // The halves go to the even neighbour, 2.5 to 2 and 7.5 to 8, while 40000 and 150000 are held at
  // 32767.
  totals.doors = 2.5f;
  totals.newUsers = 3;
  totals.uploads = 40000;
  totals.downloads = 0;
  totals.messages = 7.5f;
  totals.minutesLogged = 150000;  // kept as accumulated, however high the usage

  updateCommonData(staged, totals, clock, *replaceStateFile(config, files));

  std::string bytes = fileBytes();
  ASSERT_EQ(bytes.size(), 3u * 132);
  EXPECT_EQ(bytes.substr(0, 84), header.substr(0, 84));
  // Offsets 84 to 101 hold the last-run date and time, the one part of the header that may change;
  // the start and the tail follow from 102.
  EXPECT_EQ(bytes.substr(84, 18), "03-15-199514:05:09");
  EXPECT_EQ(bytes.substr(102, 30), header.substr(102, 30));
  // Node 1's positions and counts stay as staged, although `totals.speed[0]` says 9999: storing
  // the totals here would count the nodes twice on the next load.
  EXPECT_EQ(bytes.substr(132, 94), node1.substr(0, 94));
  CommonTotals common = nodeIn(bytes, 1).common;
  EXPECT_EQ(common.fromDate, "Mon, 01-02-95");
  EXPECT_EQ(common.toDate, "Fri          ");
  EXPECT_EQ(common.doors, 2);
  EXPECT_EQ(common.newUsers, 3);
  EXPECT_EQ(common.uploads, 32767);
  EXPECT_EQ(common.downloads, 0);
  EXPECT_EQ(common.messages, 8);
  EXPECT_EQ(common.minutesLogged, 32767);
  EXPECT_EQ(bytes.substr(264), node2);
  // The whole staged file is stored, not just the two records changed here.
  EXPECT_EQ(bytes, staged.bytes);

  EXPECT_EQ(console.trimmedRows(), std::vector<std::string>{});  // the run prints, not this
}

TEST_F(StateFileTest, AnInvalidFileIsKeptUnderTheFirstFreeNameAndNeverReplacesOne) {
  // No "-" at the third character, so this is not a valid header, and not blank either: there is
  // content to keep.
  stage(std::string(200, 'x'));
  EXPECT_FALSE(stateFileIsBlank(staged));
  files.files["data/TALLIX.DAT.invalid"] = "older";
  files.files["data/TALLIX.DAT.invalid.2"] = "old";

  // The plain name and ".2" are taken, so the search goes on to ".3" and leaves both older copies
  // as they are.
  EXPECT_EQ(keepInvalidStateFile(config, files), "data/TALLIX.DAT.invalid.3");
  EXPECT_EQ(files.files["data/TALLIX.DAT.invalid.3"], std::string(200, 'x'));
  EXPECT_EQ(files.files["data/TALLIX.DAT.invalid"], "older");
  EXPECT_EQ(files.files["data/TALLIX.DAT.invalid.2"], "old");

  // ".4" is the next name now that ".3" is taken. A full disk is not a name clash, so the error
  // has to come out instead of sending the search on to ".5".
  files.failOn(FileOperation::kWrite, ENOSPC, ".invalid.4");
  EXPECT_TRUE(failsWith([&] { keepInvalidStateFile(config, files); }, error_code::kDiskFull, 1000));
}

TEST_F(StateFileTest, OnlyAnEmptyOrAllZeroFileIsBlank) {
  // An empty file passes because a check over no bytes finds none that differs from zero.
  for (const std::string& bytes : {std::string(), std::string(396, '\0')}) {
    stage(bytes);
    EXPECT_TRUE(stateFileIsBlank(staged));
  }
  // The sole nonzero byte comes last, so the check must read to the end before it calls a file
  // blank.
  stage(std::string(395, '\0') + "\x01");
  EXPECT_FALSE(stateFileIsBlank(staged));
}

// Clamping does not round: 12.5 lies within the range and stays 12.5, since whole numbers are made
// later by `storedCount`. The values beyond either limit come back as that limit.
TEST(StateFileCounters, AreHeldToWhatTheirSixteenBitFieldsKeep) {
  RunTotals totals;
  totals.minutesLogged = 40000;
  totals.doors = -40000;
  totals.messages = 12.5f;
  holdCountersToStoredRange(totals);
  EXPECT_EQ(totals.minutesLogged, 32767.0f);
  EXPECT_EQ(totals.doors, -32768.0f);
  EXPECT_EQ(totals.messages, 12.5f);
}

}  // namespace
