// The three resets: what they do to the logs and to the statistics, and how
// they fail.

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/console_lines.h"
#include "support/e2e.h"
#include "support/state_file_bytes.h"

namespace {

// The tests share one timeline: the statistics are made at kPrepared, the logs are scanned the
// next morning, and the reset comes at kNow. The date of kNow is written out again in the
// expectations, as ABAK1222.1 for node 1's backup and as 12-22-2026 in the header, so they have to
// change together.
const std::string kPrepared = "2026-12-20 08:00:00";
const std::string kNow = "2026-12-22 10:00:00";
// The time of the call lies before the 09:30 scan in `prepare`, and the line ends in CR LF, as the
// host's whole lines do.
const std::string kLine = "09:00:00 Ann connected at 14400 bps on Mon, 12-21-26\r\n";

/// A folder with three nodes whose statistics were prepared two days ago and
/// scanned once, with the logs of the nodes in `logs`.
void prepare(const BbsFolder& folder, std::initializer_list<int> logs,
             const std::string& backupPrefix = "OLD/") {
  // The node count stays 3 whatever `logs` holds, so a node left out of `logs` is a configured
  // node with a missing log.
  folder.writeConfig("Reset BBS", "", "STATS.BBS", "3", "", backupPrefix);
  // OLD is made even when `backupPrefix` names another folder; that is how a case gets a prefix
  // whose folder does not exist.
  folder.makeDirectory("OLD");
  for (int node : logs) folder.write("ACTIVITY." + std::to_string(node), kLine);
  runTallix(folder, kPrepared);
  runTallix(folder, "2026-12-21 09:30:00");
}

/// The header's start date and time, and whether every node record is blank.
std::string startOf(const std::string& state) {
  const HeaderRecord header = headerIn(state);
  // The two fields are joined without a separator, so 12-22-2026 and 10:00:00 compare as
  // "12-22-202610:00:00".
  return header.startDate + header.startTime;
}

bool nodeRecordsAreInitial(const std::string& state, int nodes) {
  for (int node = 1; node <= nodes; ++node) {
    // Record 1 is the header, so node n stands in record n + 1 and three nodes take records 2 to
    // 4. Whole records are compared byte for byte, so any leftover count or read position fails
    // the check.
    if (bytesOf(recordIn(state, node + 1)) != blankNodeBytes()) return false;
  }
  return true;
}

std::vector<std::string> afterStartLine(const RunResult& run) {
  // No end marker is passed, so the lines run on to the end of the output. Comparing them exactly
  // therefore also shows that a reset prints nothing more, such as the lines of a scan.
  return visibleLinesAfter(run.output, "TALLIX Started on ");
}

TEST(Reset, ExternalResetLeavesTheLogsAndStartsTheStatisticsAfresh) {
  BbsFolder folder;
  prepare(folder, {1, 2, 3});
  // The switch is in small letters here and in capitals in other tests; both forms have to work.
  RunResult run = runTallix(folder, kNow, {"/re"});
  EXPECT_EQ(afterStartLine(run), std::vector<std::string>{});
  std::string state = folder.read("TALLIX.DAT");
  EXPECT_EQ(startOf(state), "12-22-202610:00:00");
  // The reset also counts as a run: the last run moves from the 09:30 scan to the time of the
  // reset.
  EXPECT_EQ(headerIn(state).lastRunDate + headerIn(state).lastRunTime, "12-22-202610:00:00");
  EXPECT_TRUE(nodeRecordsAreInitial(state, 3));
  for (int node = 1; node <= 3; ++node)
    EXPECT_EQ(folder.read("ACTIVITY." + std::to_string(node)), kLine);
  EXPECT_FALSE(folder.exists("OLD/ABAK1222.1"));
}

TEST(Reset, BackupRenamesEveryLogToItsDatedNameAndPassesOverMissingOnes) {
  BbsFolder folder;
  prepare(folder, {1, 3});
  // A node number limits a scan but not a reset: with "2" given, the logs of nodes 1 and 3 are
  // renamed as well.
  RunResult run = runTallix(folder, kNow, {"2", "/RB"});
  // Each rename is announced before it is tried, so the missing log of node 2 gets its Renaming
  // line first and the not-found line after it.
  EXPECT_EQ(afterStartLine(run), (std::vector<std::string>{
                                     "         Renaming ACTIVITY.1 to OLD/ABAK1222.1",
                                     "         Renaming ACTIVITY.2 to OLD/ABAK1222.2",
                                     trimmed(logNotFound(2)),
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
                                     trimmed(logNotFound(1)),
                                     "         Deleting ACTIVITY.2",
                                     "         Deleting ACTIVITY.3",
                                 }));
  EXPECT_FALSE(folder.exists("ACTIVITY.2"));
  EXPECT_FALSE(folder.exists("ACTIVITY.3"));
  EXPECT_TRUE(nodeRecordsAreInitial(folder.read("TALLIX.DAT"), 3));

  RunResult again = runTallix(folder, "2026-12-22 10:05:00", {"/RD"});
  // Three Deleting lines, each followed by a not-found line, make six: the first reset left no log
  // behind.
  EXPECT_EQ(afterStartLine(again).size(), 6u);
  EXPECT_EQ(startOf(folder.read("TALLIX.DAT")), "12-22-202610:05:00");
}

TEST(Reset, ExternalBeatsBackupAndBackupBeatsDeletion) {
  // clang-format off
  struct Case {
    std::vector<std::string> switches;
    // Together the two flags tell which reset ran: true and false mean the external one, false and
    // true the backup. A deletion would leave neither the log nor a backup.
    bool logsStay;
    bool backedUp;
  } cases[] = {
      {{"/RB", "/RE"}, true, false},
      {{"/RD", "/RE"}, true, false},
      {{"/rd", "/rb"}, false, true},
  };
  // clang-format on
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

TEST(Reset, AFailingResetEndsTheRunAndLeavesTheStatisticsAsTheyWere) {
  // The text differs from kLine so that a backup overwritten by a renamed log shows up in its
  // contents.
  const std::string earlierBackup = "an earlier backup\r\n";
  // clang-format off
  struct Case {
    const char* name;
    std::string backupPrefix;
    // The list does not own its numbers. They live as long as `cases` because the array is
    // initialized in place with braces; a Case copied out of it must not outlive it.
    std::initializer_list<int> logs;
    /// What stands in the way, made after the statistics were prepared.
    std::function<void(const BbsFolder&)> obstacle;
    std::vector<std::string> switches;
    std::vector<std::string> lines;  ///< the lines after the start line, before the report
    // Both go to `errorReport`. In the cases below the code follows the obstacle (58 for an
    // existing backup, 76 for a missing folder, 75 for a refused deletion), and the step follows
    // the reset, 2004 when renaming and 3003 when deleting.
    int code, step;
    std::vector<std::string> gone;  ///< logs the reset took before it failed
    std::vector<std::pair<std::string, std::string>> files;  ///< what stands after it
  } cases[] = {
      {"an existing backup is never replaced", "OLD/", {1, 2, 3},
       [&](const BbsFolder& folder) { folder.write("OLD/ABAK1222.2", earlierBackup); },
       {"/RB"},
       {"         Renaming ACTIVITY.1 to OLD/ABAK1222.1", "         Renaming ACTIVITY.2 to OLD/ABAK1222.2"},
       58, 2004, {"ACTIVITY.1"},
       {{"OLD/ABAK1222.1", kLine}, {"OLD/ABAK1222.2", earlierBackup}, {"ACTIVITY.2", kLine},
        {"ACTIVITY.3", kLine}}},
      {"a second backup on the same day stops at the first log written again", "OLD/", {1, 2, 3},
       [](const BbsFolder& folder) {
         // This reset succeeds and takes the names dated 1222. The run under test comes later on
         // the same day, so it builds the same names and meets them.
         runTallix(folder, kNow, {"/RB"});
         folder.write("ACTIVITY.1", kLine);  // the host started a new log
       },
       {"/RB"}, {"         Renaming ACTIVITY.1 to OLD/ABAK1222.1"}, 58, 2004, {},
       {{"ACTIVITY.1", kLine}}},
      {"a missing backup folder", "NOWHERE/", {1, 2, 3}, [](const BbsFolder&) {}, {"/RB"},
       {"         Renaming ACTIVITY.1 to NOWHERE/ABAK1222.1"}, 76, 2004, {},
       {{"ACTIVITY.1", kLine}, {"ACTIVITY.2", kLine}, {"ACTIVITY.3", kLine}}},
      // Not a file: the operating system refuses to delete it.
      {"a log that may not be deleted", "OLD/", {1, 3},
       [](const BbsFolder& folder) { folder.makeDirectory("ACTIVITY.2"); }, {"/RD"},
       {"         Deleting ACTIVITY.1", "         Deleting ACTIVITY.2"}, 75, 3003, {"ACTIVITY.1"},
       {{"ACTIVITY.3", kLine}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BbsFolder folder;
    prepare(folder, c.logs, c.backupPrefix);
    c.obstacle(folder);
    // Read only after the obstacle is in place, because one obstacle runs a complete reset of its
    // own and so rewrites TALLIX.DAT.
    const std::string before = folder.read("TALLIX.DAT");

    RunResult run = runTallix(folder, "2026-12-22 18:00:00", c.switches);

    std::vector<std::string> expected = c.lines;
    for (const std::string& line : errorReport(c.code, c.step)) expected.push_back(trimmed(line));
    EXPECT_EQ(afterStartLine(run), expected);
    // A failed reset still exits with 0; the failure shows in the report on the console.
    EXPECT_EQ(run.status, 0);
    // The statistics stay even where a log is already gone: they are not blanked until all the
    // logs have been dealt with.
    EXPECT_EQ(folder.read("TALLIX.DAT"), before);
    for (const std::string& log : c.gone) EXPECT_FALSE(folder.exists(log)) << log;
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(folder.read(name), bytes) << name;
  }
}

TEST(Reset, AResetStoppedAfterItsFirstRenameIsFinishedByTheNextRun) {
  const std::string newCall = "18:05:00 Bob connected at 2400 bps on Tue, 12-22-26\r\n";
  // What an undisturbed reset and a run after it leave.
  BbsFolder undisturbed;
  prepare(undisturbed, {1, 2, 3});
  // The reset at 18:00 and the scan at 18:20 repeat the times used in the other folder. The header
  // stores times of runs, so the final byte comparison needs them equal.
  runTallix(undisturbed, "2026-12-22 18:00:00", {"/RB"});
  undisturbed.write("ACTIVITY.1", newCall);
  runTallix(undisturbed, "2026-12-22 18:20:00");

  BbsFolder folder;
  prepare(folder, {1, 2, 3});
  folder.write("OLD/ABAK1222.2", "an earlier backup\r\n");
  const std::string before = folder.read("TALLIX.DAT");
  runTallix(folder, "2026-12-22 18:00:00", {"/RB"});  // node 1 renamed, node 2 refused
  folder.write("ACTIVITY.1", newCall);                // the host begins a new log

  // While the earlier backup stands in the way, each run says so and counts
  // nothing: the new log is not read from node 1's old position.
  RunResult blocked = runTallix(folder, "2026-12-22 18:10:00");
  // The message names 18:00, when the reset began, not the 18:10 of this run. Work resumes at node
  // 2: renaming ACTIVITY.1 again would take the host's new log for an old one.
  std::vector<std::string> expected = {
      "         *** Finishing the log backup begun on 12-22-2026 at 18:00:00",
      "         Renaming ACTIVITY.2 to OLD/ABAK1222.2"};
  for (const std::string& line : errorReport(58, 2004)) expected.push_back(trimmed(line));
  EXPECT_EQ(afterStartLine(blocked), expected);
  EXPECT_EQ(folder.read("TALLIX.DAT"), before);
  EXPECT_EQ(folder.read("ACTIVITY.1"), newCall);

  // Moving the earlier backup to another name frees ABAK1222.2, the one thing that kept the reset
  // from going on.
  std::filesystem::rename(folder.pathOf("OLD/ABAK1222.2"), folder.pathOf("OLD/EARLIER.2"));
  RunResult finished = runTallix(folder, "2026-12-22 18:20:00");
  const std::vector<std::string> lines = afterStartLine(finished);
  // An assertion that ends the test, since the next check steps four lines into the vector and
  // would run past the end of a shorter one.
  ASSERT_GE(lines.size(), 4u);
  // Only the first four lines are compared; the same run goes on to scan, and its further lines
  // are not at issue here.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
            (std::vector<std::string>{
                "         *** Finishing the log backup begun on 12-22-2026 at 18:00:00",
                "         Renaming ACTIVITY.2 to OLD/ABAK1222.2",
                "         Renaming ACTIVITY.3 to OLD/ABAK1222.3",
                "Scanning 3 log(s)....",
            }));
  // Equal bytes mean that neither the interruption nor the blocked run at 18:10 left a trace in
  // the statistics.
  EXPECT_EQ(folder.read("TALLIX.DAT"), undisturbed.read("TALLIX.DAT"));
  for (const char* backup : {"OLD/ABAK1222.1", "OLD/ABAK1222.2", "OLD/ABAK1222.3"}) {
    // Node 1's backup must still hold the old line, not the call the host logged after the first
    // rename.
    EXPECT_EQ(folder.read(backup), kLine) << backup;
  }
  EXPECT_FALSE(folder.exists("TALLIX.DAT.reset"));
  EXPECT_FALSE(folder.exists("TALLIX.DAT.tallix-new"));
}

// Lines the host wrote since the last scan are read for the history before
// the logs go; the reset shows and leaves what it shows and leaves without
// them, and the backups hold them.
TEST(Reset, LinesSinceTheLastScanChangeNeitherTheScreenNorTheStatistics) {
  // Bob's call at 09:40 comes after the 09:30 scan in `prepare`, and it is appended after that
  // scan has run, so the reset is the first run to meet it.
  const std::string since = "09:40:00 Bob connected at 2400 bps on Mon, 12-21-26\r\n";
  for (const std::string reset : {"/RB", "/RD"}) {
    SCOPED_TRACE(reset);
    BbsFolder quiet;
    prepare(quiet, {1, 3});
    BbsFolder written;
    prepare(written, {1, 3});
    written.append("ACTIVITY.1", since);
    written.append("ACTIVITY.3", since);

    // Both folders are reset at the same time, because the output and the header carry the time of
    // the run and would otherwise differ.
    const RunResult expected = runTallix(quiet, kNow, {reset});
    const RunResult run = runTallix(written, kNow, {reset});
    EXPECT_EQ(run.output, expected.output);
    EXPECT_EQ(written.read("TALLIX.DAT"), quiet.read("TALLIX.DAT"));
    // The two folders agreeing is not enough, as both could have kept their counts; this checks
    // that the records really are blank.
    EXPECT_TRUE(nodeRecordsAreInitial(written.read("TALLIX.DAT"), 3));
    EXPECT_FALSE(written.exists("ACTIVITY.1"));
    if (reset == "/RB") {
      // The backup is the whole log in its order, the scanned line first and the unscanned one
      // after it.
      EXPECT_EQ(written.read("OLD/ABAK1222.1"), kLine + since);
      EXPECT_EQ(written.read("OLD/ABAK1222.3"), kLine + since);
    }
  }
}

}  // namespace
