#include "maintenance/pending_reset.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

PendingReset backupOfThreeLogs() {
  PendingReset reset;
  reset.kind = PendingReset::Kind::kBackup;
  reset.date = "12-22-2026";
  reset.time = "18:00:00";
  reset.logCount = 3;
  return reset;
}

TEST(PendingReset, IsOneLineOfOneLengthWhateverItsProgress) {
  PendingReset reset = backupOfThreeLogs();
  const std::string begun = encodePendingReset(reset);
  EXPECT_EQ(begun, "TALLIX pending reset B 12-22-2026 18:00:00 003 001 U\n");
  reset.kind = PendingReset::Kind::kDeletion;
  reset.logCount = 255;
  reset.nextNode = 256;
  reset.nextUntouched = false;
  const std::string done = encodePendingReset(reset);
  EXPECT_EQ(done, "TALLIX pending reset D 12-22-2026 18:00:00 255 256 M\n");
  EXPECT_EQ(done.size(), begun.size());
}

TEST(PendingReset, ReadsBackWhatWasWritten) {
  for (int next : {1, 2, 4}) {
    for (bool untouched : {false, true}) {
      PendingReset reset = backupOfThreeLogs();
      reset.nextNode = next;
      reset.nextUntouched = untouched;
      const auto read = decodePendingReset(encodePendingReset(reset));
      ASSERT_TRUE(read.has_value());
      EXPECT_EQ(read->kind, reset.kind);
      EXPECT_EQ(read->date, reset.date);
      EXPECT_EQ(read->time, reset.time);
      EXPECT_EQ(read->logCount, 3);
      EXPECT_EQ(read->nextNode, next);
      EXPECT_EQ(read->nextUntouched, untouched);
    }
  }
}

TEST(PendingReset, AnythingButAWholeRecordIsNone) {
  const std::string whole = "TALLIX pending reset B 12-22-2026 18:00:00 003 002 U\n";
  const std::string cases[] = {
      "",
      whole.substr(0, 30),                                       // cut off while written
      whole.substr(0, whole.size() - 1),                         // its line end missing
      std::string(whole.size(), '\0'),                           // never written
      "TALLIX pending reset X 12-22-2026 18:00:00 003 002 U\n",  // no such reset
      "TALLIX pending reset B 12-22-2026 18:00:00 003 002 R\n",
      "TALLIX pending reset B 12/22/2026 18:00:00 003 002 U\n",
      "TALLIX pending reset B 12-22-2026 18:0a:00 003 002 U\n",
      "TALLIX pending reset B 12-22-2026 18:00:00 000 001 U\n",  // no nodes
      "TALLIX pending reset B 12-22-2026 18:00:00 256 001 U\n",  // too many
      "TALLIX pending reset B 12-22-2026 18:00:00 003 000 U\n",  // before the first node
      "TALLIX pending reset B 12-22-2026 18:00:00 003 005 U\n",  // past the last node and one
      "TALLIX pending reset B 12-22-2026 18:00:00 0x3 002 U\n",
      whole + "x",
  };
  for (const std::string& bytes : cases) {
    EXPECT_FALSE(decodePendingReset(bytes).has_value()) << bytes;
  }
}

// What a run that finishes a reset may still read of the logs before they go:
// never a log the reset took, whose successor the host may have begun.
TEST(PendingReset, TellsWhichLogsStillStandAsTheyWere) {
  using Kind = PendingReset::Kind;
  // clang-format off
  struct Case {
    Kind kind;
    int nextNode;
    bool nextUntouched;
    int first;
    std::optional<int> perhaps;
  } cases[] = {
      {Kind::kBackup,   1, true,  1, std::nullopt},  // begun, no log touched
      {Kind::kBackup,   2, true,  2, std::nullopt},  // node 2's rename refused
      {Kind::kBackup,   2, false, 3, 2},             // cut off at node 2's rename
      {Kind::kDeletion, 2, false, 3, std::nullopt},  // a log at node 2 may be a new one
      {Kind::kDeletion, 1, true,  1, std::nullopt},
      {Kind::kBackup,   4, false, 4, std::nullopt},  // every log done with
      {Kind::kDeletion, 4, true,  4, std::nullopt},
  };
  // clang-format on
  for (const Case& c : cases) {
    PendingReset reset = backupOfThreeLogs();
    reset.kind = c.kind;
    reset.nextNode = c.nextNode;
    reset.nextUntouched = c.nextUntouched;
    SCOPED_TRACE(encodePendingReset(reset));
    const LogsStillThere there = logsStillThere(reset);
    EXPECT_EQ(there.first, c.first);
    EXPECT_EQ(there.perhaps, c.perhaps);
  }
}

}  // namespace
