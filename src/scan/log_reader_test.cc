#include "scan/log_reader.h"

#include <string>

#include <gtest/gtest.h>

#include "history/day.h"
#include "support/fake_clock.h"
#include "support/fake_file_system.h"
#include "support/memory_console.h"

namespace {

/// The scan only reads: what it found comes back for the run to store.
class LogReaderTest : public ::testing::Test {
 protected:
  NodeScan scan(const std::string& log, NodePosition stored) {
    files.files["ACTIVITY.1"] = log;
    return scanNode(config, state, totals, stored, 1, spinner, platform);
  }

  FakeFileSystem files;
  FakeClock clock;
  MemoryConsole console;
  Platform platform{console, clock, files};
  Spinner spinner{console};
  Config config;
  RunState state;
  RunTotals totals;
};

TEST_F(LogReaderTest, ALogReadToItsEndGivesItsPositionCountsAndStartWithoutTouchingTheTotals) {
  const std::string log =
      "14:05:10 Mark Smith connected at 14400 bps on Mon, 01-02-95\r\n"
      "15:20:03 * DOOR LORD opened\r\n"
      "15:21 Off line\r\n";
  totals.doors = 7;
  totals.fromDate = std::string(13, ' ');

  const NodeScan found = scan(log, {0, 0});

  EXPECT_TRUE(found.readLines);
  EXPECT_EQ(found.position.logLength, static_cast<std::int32_t>(log.size()));
  EXPECT_EQ(found.position.readPosition, static_cast<std::int32_t>(log.size()) + 1);
  EXPECT_EQ(found.tallies.speed[3], 1.0f);
  EXPECT_EQ(found.tallies.weekday[1], 1.0f);
  EXPECT_EQ(found.tallies.hour[15], 1.0f);
  EXPECT_EQ(found.totals.doors, 8.0f);
  EXPECT_EQ(found.totals.fromDate, "Mon, 01-02-95");
  EXPECT_EQ(found.startDate, "01-02-1995");
  EXPECT_EQ(totals.doors, 7.0f);  // the run joins them once the node is stored
  EXPECT_EQ(totals.fromDate, std::string(13, ' '));
  EXPECT_EQ(state.errorPhase, ErrorPhase::kNone);
  EXPECT_EQ(spinner.index(), 3);
}

TEST_F(LogReaderTest, OnlyNewLinesAreFoundAndAShorterLogIsReadFromItsStart) {
  const std::string log = "10:00 a\r\n10:01 b\r\n";
  const std::int32_t end = static_cast<std::int32_t>(log.size()) + 1;
  const struct {
    const char* name;
    NodePosition stored;
    bool readLines;
    NodePosition found;
    float hour10;
  } cases[] = {
      {"read before", {18, end}, false, {}, 0},
      {"one line new", {18, 10}, true, {18, end}, 1},
      {"a new log", {1000, 900}, true, {18, end}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const NodeScan found = scan(log, c.stored);
    EXPECT_EQ(found.readLines, c.readLines);
    EXPECT_EQ(found.position.logLength, c.found.logLength);
    EXPECT_EQ(found.position.readPosition, c.found.readPosition);
    EXPECT_EQ(found.tallies.hour[10], c.hour10);
  }
}

// A log whose bytes before the history's position are no longer those the
// history read was replaced: the history reads it from its first byte, and so
// does TALLIX.DAT where it stood within what the history read. TALLIX.DAT
// past it read on while the history could not be kept, perhaps in this log
// already: the size rule alone restarts it.
TEST_F(LogReaderTest, AReplacedLogRestartsTheStateFileOnlyWhereTheFingerprintSpeaksForIt) {
  const std::string log = "10:00 a\r\n10:01 b\r\n10:02 c\r\n10:03 d\r\n";
  const std::int32_t end = static_cast<std::int32_t>(log.size()) + 1;
  const LogMark mark{.readPosition = 10, .fingerprint = "10:00 x\r\n", .dayState = {}};
  HistoryLookup history{.markOf = [&](int) -> std::optional<LogMark> { return mark; },
                        .runDate = *dayOfDateText("03-15-1995")};
  const struct {
    const char* name;
    NodePosition stored;
    float hour10;
  } cases[] = {
      {"where the history stands", {9, 10}, 4},
      {"behind the history", {9, 1}, 4},
      {"past the history, in the new log", {27, 28}, 1},
      {"past the history, in a log shorter than it was", {1000, 900}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files.files["ACTIVITY.1"] = log;
    const NodeScan found =
        scanNode(config, state, totals, c.stored, 1, spinner, platform, &history);
    EXPECT_EQ(found.position.readPosition, end);
    EXPECT_EQ(found.tallies.hour[10], c.hour10);
    ASSERT_TRUE(found.history);
    EXPECT_TRUE(found.history->replaced);
    EXPECT_EQ(found.history->linesRead, 4);
  }
}

}  // namespace
