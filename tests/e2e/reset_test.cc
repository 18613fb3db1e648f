// The three resets: what they do to the logs and to the statistics, and how
// they fail.

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "support/e2e.h"

namespace {

const std::string kPrepared = "2026-12-20 08:00:00";
const std::string kNow = "2026-12-22 10:00:00";
const std::string kLine = "09:00:00 Ann connected at 14400 bps on Mon, 12-21-26\r\n";

/// A folder with three nodes whose statistics were prepared two days ago and
/// scanned once, with the logs of the nodes in `logs`.
void prepare(const BbsFolder& folder, std::initializer_list<int> logs,
             const std::string& backupPrefix = "OLD/") {
  folder.writeConfig("Reset BBS", "", "STATS.BBS", "3", "", backupPrefix);
  folder.makeDirectory("OLD");
  for (int node : logs) folder.write("ACTIVITY." + std::to_string(node), kLine);
  runTallix(folder, kPrepared);
  runTallix(folder, "2026-12-21 09:30:00");
}

/// The header's start date and time, and whether every node record is zero.
std::string startOf(const std::string& state) { return state.substr(102, 18); }

bool nodeRecordsAreInitial(const std::string& state, int nodes) {
  for (int node = 1; node <= nodes; ++node) {
    std::string record = state.substr(node * 132, 132);
    if (record != std::string(94, '\0') + std::string(26, ' ') + std::string(12, '\0')) return false;
  }
  return true;
}

std::vector<std::string> afterStartLine(const RunResult& run) {
  return visibleLinesAfter(run.output, "TALLIX Started on ");
}

TEST(Reset, ExternalResetLeavesTheLogsAndStartsTheStatisticsAfresh) {
  BbsFolder folder;
  prepare(folder, {1, 2, 3});
  RunResult run = runTallix(folder, kNow, {"/re"});
  EXPECT_EQ(afterStartLine(run), std::vector<std::string>{});
  std::string state = folder.read("TALLIX.DAT");
  EXPECT_EQ(startOf(state), "12-22-202610:00:00");
  EXPECT_EQ(state.substr(84, 18), "12-22-202610:00:00");
  EXPECT_TRUE(nodeRecordsAreInitial(state, 3));
  for (int node = 1; node <= 3; ++node) EXPECT_EQ(folder.read("ACTIVITY." + std::to_string(node)), kLine);
  EXPECT_FALSE(folder.exists("OLD/ABAK1222.1"));
}

TEST(Reset, BackupRenamesEveryLogToItsDatedNameAndPassesOverMissingOnes) {
  BbsFolder folder;
  prepare(folder, {1, 3});
  RunResult run = runTallix(folder, kNow, {"2", "/RB"});
  EXPECT_EQ(afterStartLine(run), (std::vector<std::string>{
                                     "         Renaming ACTIVITY.1 to OLD/ABAK1222.1",
                                     "         Renaming ACTIVITY.2 to OLD/ABAK1222.2",
                                     "         ### Activity Log for Node # 2 NOT FOUND!",
                                     "         Renaming ACTIVITY.3 to OLD/ABAK1222.3",
                                 }));
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(folder.exists("ACTIVITY.1"));
  EXPECT_EQ(folder.read("OLD/ABAK1222.1"), kLine);
  EXPECT_EQ(folder.read("OLD/ABAK1222.3"), kLine);
  std::string state = folder.read("TALLIX.DAT");
  EXPECT_EQ(startOf(state), "12-22-202610:00:00");
  EXPECT_TRUE(nodeRecordsAreInitial(state, 3));
}

TEST(Reset, DeletionDeletesEveryLogAndResetsEvenWhenAllAreMissing) {
  BbsFolder folder;
  prepare(folder, {2, 3});
  RunResult run = runTallix(folder, kNow, {"/RD"});
  EXPECT_EQ(afterStartLine(run), (std::vector<std::string>{
                                     "         Deleting ACTIVITY.1",
                                     "         ### Activity Log for Node # 1 NOT FOUND!",
                                     "         Deleting ACTIVITY.2",
                                     "         Deleting ACTIVITY.3",
                                 }));
  EXPECT_FALSE(folder.exists("ACTIVITY.2"));
  EXPECT_FALSE(folder.exists("ACTIVITY.3"));
  EXPECT_TRUE(nodeRecordsAreInitial(folder.read("TALLIX.DAT"), 3));

  RunResult again = runTallix(folder, "2026-12-22 10:05:00", {"/RD"});
  EXPECT_EQ(afterStartLine(again).size(), 6u);
  EXPECT_EQ(startOf(folder.read("TALLIX.DAT")), "12-22-202610:05:00");
}

TEST(Reset, ExternalBeatsBackupAndBackupBeatsDeletion) {
  struct Case {
    std::vector<std::string> switches;
    bool logsStay;
    bool backedUp;
  } cases[] = {
      {{"/RB", "/RE"}, true, false},
      {{"/RD", "/RE"}, true, false},
      {{"/rd", "/rb"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.switches));
    BbsFolder folder;
    prepare(folder, {1, 2, 3});
    runTallix(folder, kNow, c.switches);
    EXPECT_EQ(folder.exists("ACTIVITY.1"), c.logsStay);
    EXPECT_EQ(folder.exists("OLD/ABAK1222.1"), c.backedUp);
    EXPECT_TRUE(nodeRecordsAreInitial(folder.read("TALLIX.DAT"), 3));
  }
}

TEST(Reset, AnExistingBackupIsNeverReplacedAndTheStatisticsStay) {
  BbsFolder folder;
  prepare(folder, {1, 2, 3});
  folder.write("OLD/ABAK1222.2", "an earlier backup\r\n");
  std::string before = folder.read("TALLIX.DAT");
  RunResult run = runTallix(folder, kNow, {"/RB"});
  EXPECT_EQ(afterStartLine(run), (std::vector<std::string>{
                                     "         Renaming ACTIVITY.1 to OLD/ABAK1222.1",
                                     "         Renaming ACTIVITY.2 to OLD/ABAK1222.2",
                                     "An Error has occured.  Error # 58          2004",
                                     "Version 1.4",
                                     "REPORT THIS INFO TO Velmora Co.",
                                 }));
  EXPECT_EQ(folder.read("OLD/ABAK1222.1"), kLine);       // renamed before the failure
  EXPECT_EQ(folder.read("OLD/ABAK1222.2"), "an earlier backup\r\n");
  EXPECT_EQ(folder.read("ACTIVITY.2"), kLine);
  EXPECT_EQ(folder.read("ACTIVITY.3"), kLine);           // not touched
  EXPECT_EQ(folder.read("TALLIX.DAT"), before);
}

TEST(Reset, ASecondBackupOnTheSameDayStopsAtTheFirstLogWrittenAgain) {
  BbsFolder folder;
  prepare(folder, {1, 2, 3});
  runTallix(folder, kNow, {"/RB"});
  folder.write("ACTIVITY.1", kLine);  // the host started a new log
  std::string before = folder.read("TALLIX.DAT");
  RunResult run = runTallix(folder, "2026-12-22 18:00:00", {"/RB"});
  std::vector<std::string> lines = afterStartLine(run);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "An Error has occured.  Error # 58          2004");
  EXPECT_EQ(folder.read("TALLIX.DAT"), before);
  EXPECT_TRUE(folder.exists("ACTIVITY.1"));
}

TEST(Reset, AMissingBackupDirectoryEndsTheRunWithoutAReset) {
  BbsFolder folder;
  prepare(folder, {1, 2, 3}, "NOWHERE/");
  std::string before = folder.read("TALLIX.DAT");
  RunResult run = runTallix(folder, kNow, {"/RB"});
  std::vector<std::string> lines = afterStartLine(run);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "         Renaming ACTIVITY.1 to NOWHERE/ABAK1222.1");
  EXPECT_EQ(lines[1], "An Error has occured.  Error # 76          2004");
  EXPECT_EQ(folder.read("TALLIX.DAT"), before);
  EXPECT_TRUE(folder.exists("ACTIVITY.1"));
}

TEST(Reset, ALogThatMayNotBeDeletedEndsTheRunWithoutAReset) {
  BbsFolder folder;
  prepare(folder, {1, 3});
  folder.makeDirectory("ACTIVITY.2");  // not a file: the system refuses to delete it
  std::string before = folder.read("TALLIX.DAT");
  RunResult run = runTallix(folder, kNow, {"/RD"});
  std::vector<std::string> lines = afterStartLine(run);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "An Error has occured.  Error # 75          3003");
  EXPECT_FALSE(folder.exists("ACTIVITY.1"));
  EXPECT_TRUE(folder.exists("ACTIVITY.3"));
  EXPECT_EQ(folder.read("TALLIX.DAT"), before);
}

TEST(Reset, ABackupPrefixOnAnotherFileSystemCannotTakeTheLogs) {
  struct stat here, there;
  BbsFolder folder;
  if (::stat(folder.path().c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 ||
      here.st_dev == there.st_dev) {
    GTEST_SKIP() << "no second file system to rename across";
  }
  prepare(folder, {1, 2, 3}, "/dev/shm/");
  std::string before = folder.read("TALLIX.DAT");
  RunResult run = runTallix(folder, kNow, {"/RB"});
  std::vector<std::string> lines = afterStartLine(run);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "An Error has occured.  Error # 74          2004");
  EXPECT_TRUE(folder.exists("ACTIVITY.1"));
  EXPECT_EQ(folder.read("TALLIX.DAT"), before);
}

}  // namespace
