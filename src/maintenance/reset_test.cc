#include "maintenance/reset.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "records/file_names.h"
#include "support/fake_clock.h"
#include "support/fake_file_system.h"
#include "support/memory_console.h"

namespace {

using Kind = PendingReset::Kind;
using Noted = PendingReset::Noted;

const std::string kLog2 = "10:05 Caller connected at 2400 bps on Mon, 01-02-95\r\n";
const std::string kAppended = "10:09 Caller connected at 9600 bps on Mon, 01-02-95\r\n";
const std::string kNewLog = "11:00 Caller connected at 2400 bps on Tue, 01-03-95\r\n";

/// A reset of three logs cut off at node 2, node 1's log taken, with what it
/// noted of node 2's log; the fake file system knows no file's identity, so
/// the length and the last bytes decide.
struct CutOffReset {
  Kind kind;
  Noted noted;
  /// What stands at node 2's name when the next run finishes the reset.
  std::string standing;
  bool standingThere = true;
};

void finish(const CutOffReset& cut, FakeFileSystem& files) {
  Config config;
  config.logCountText = "3";
  files.files["TALLIX.DAT"] = "the old statistics";
  files.files[FakeFileSystem::leftoverOf("TALLIX.DAT")] = "the new statistics";
  PendingReset record{.kind = cut.kind,
                      .date = "12-22-2026",
                      .time = "18:00:00",
                      .logCount = 3,
                      .nextNode = 2,
                      .nextUntouched = false,
                      .noted = cut.noted,
                      .nextLog = {}};
  if (cut.noted == Noted::kLog) {
    record.nextLog = {
        .identity = std::nullopt,
        .length = static_cast<std::int64_t>(kLog2.size()),
        .tail = kLog2.substr(kLog2.size() - std::min(kLog2.size(), NotedLog::kTailBytes))};
  }
  files.files[pendingResetPath(config)] = encodePendingReset(record);
  if (cut.kind == Kind::kBackup) files.files["ABAK1222.1"] = "node 1's old log";
  if (cut.standingThere) files.files["ACTIVITY.2"] = cut.standing;
  files.files["ACTIVITY.3"] = "node 3's old log\r\n";

  FakeClock clock;
  MemoryConsole console;
  Platform platform{console, clock, files};
  RunState state;
  state.logCount = 3;
  ASSERT_TRUE(finishCutOffReset(config, state, platform).has_value());
  EXPECT_EQ(files.files["TALLIX.DAT"], "the new statistics");
  EXPECT_FALSE(files.files.contains(pendingResetPath(config)));
  EXPECT_FALSE(files.files.contains("ACTIVITY.3"));
}

TEST(FinishCutOffReset, TakesTheNotedLogStillThereAndLeavesOneTheHostBegan) {
  // clang-format off
  struct Case {
    const char* what;
    CutOffReset cut;
    bool logTaken;  // node 2's log deleted or renamed by the run
  } cases[] = {
      {"deletion, the log as noted",         {Kind::kDeletion, Noted::kLog, kLog2},             true},
      {"deletion, the log grown since",      {Kind::kDeletion, Noted::kLog, kLog2 + kAppended}, true},
      {"deletion, a log the host began",     {Kind::kDeletion, Noted::kLog, kNewLog},           false},
      {"deletion, a longer one it began",    {Kind::kDeletion, Noted::kLog, kNewLog + kAppended}, false},
      {"deletion, none noted, one begun",    {Kind::kDeletion, Noted::kNoLog, kNewLog},         false},
      {"backup, the log grown since",        {Kind::kBackup, Noted::kLog, kLog2 + kAppended},   true},
      {"backup, a log the host began",       {Kind::kBackup, Noted::kLog, kNewLog},             false},
      // A record of the earlier form is finished as it was: a deletion passes
      // over the node, a backup finds the backup name taken.
      {"deletion of the earlier form",       {Kind::kDeletion, Noted::kNothing, kLog2},         false},
      {"backup of the earlier form",         {Kind::kBackup, Noted::kNothing, kNewLog},         false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem files;
    if (c.cut.kind == Kind::kBackup && !c.logTaken) files.files["ABAK1222.2"] = kLog2;
    finish(c.cut, files);
    if (c.logTaken) {
      EXPECT_FALSE(files.files.contains("ACTIVITY.2"));
    } else {
      EXPECT_EQ(files.files["ACTIVITY.2"], c.cut.standing);
    }
    if (c.cut.kind == Kind::kBackup) {
      EXPECT_EQ(files.files["ABAK1222.2"], c.logTaken ? c.cut.standing : kLog2);
      EXPECT_EQ(files.files["ABAK1222.3"], "node 3's old log\r\n");
    }
  }
}

TEST(FinishCutOffReset, PassesOverANotedLogThatIsGone) {
  for (Kind kind : {Kind::kDeletion, Kind::kBackup}) {
    FakeFileSystem files;
    if (kind == Kind::kBackup) files.files["ABAK1222.2"] = kLog2;
    finish({.kind = kind, .noted = Noted::kLog, .standing = "", .standingThere = false}, files);
    EXPECT_FALSE(files.files.contains("ACTIVITY.2"));
    if (kind == Kind::kBackup) {
      EXPECT_EQ(files.files["ABAK1222.2"], kLog2);
    }
  }
}

}  // namespace
