#include "scan/scan_node.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "days/day.h"
#include "support/console_lines.h"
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
  const LogMark mark{
      .readPosition = 10, .fingerprint = "10:00 x\r\n", .dayState = {}, .stateRecordBefore = {}};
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
    console.clear();
    const NodeScan found =
        scanNode(config, state, totals, c.stored, 1, spinner, platform, &history);
    EXPECT_EQ(found.position.readPosition, end);
    EXPECT_EQ(found.tallies.hour[10], c.hour10);
    ASSERT_TRUE(found.history);
    EXPECT_TRUE(found.history->replaced);
    EXPECT_EQ(found.history->linesRead, 4);
    // A log shorter than recorded gets the size rule's line alone; the
    // history's line is for what the size rule cannot see.
    const bool shorter = c.stored.logLength > static_cast<std::int32_t>(log.size());
    EXPECT_EQ(console.trimmedRow(2).starts_with("         *** Found NEW Activity Log"), shorter);
    EXPECT_EQ(console.trimmedRow(2) == "         *** Log # 1 was replaced; read from its start",
              !shorter);
  }
}

// A run that found a log replaced and read it from its start for TALLIX.DAT
// too notes the node's record as it found it. Cut off between the history's
// commit and TALLIX.DAT's, it leaves that record in TALLIX.DAT and the new
// log's reading in the history: the next run, finding the record as noted,
// reads the log from its start for TALLIX.DAT again, and notes it again; a
// record stored since reads on from its position.
TEST_F(LogReaderTest, ALogReadFromItsStartForARecordStillAsNotedIsReadFromItsStartAgain) {
  const std::string log = "10:00 a\r\n10:01 b\r\n10:02 c\r\n10:03 d\r\n";
  const std::int32_t end = static_cast<std::int32_t>(log.size()) + 1;
  constexpr std::uint64_t kNoted = 0x1234;
  // The history has read the new log to its end.
  const LogMark mark{
      .readPosition = end, .fingerprint = log, .dayState = {}, .stateRecordBefore = kNoted};
  const struct {
    const char* name;
    std::uint64_t record;
    float hour10;
    bool restarted;
  } cases[] = {
      {"the record as noted", kNoted, 4, true},
      {"a record stored since", kNoted + 1, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryLookup history{.markOf = [&](int) -> std::optional<LogMark> { return mark; },
                          .everyLog = true,
                          .runDate = *dayOfDateText("03-15-1995"),
                          .stateRecords = {}};
    history.stateRecords[1] = c.record;
    files.files["ACTIVITY.1"] = log;
    console.clear();
    const NodeScan found =
        scanNode(config, state, totals, {27, 28}, 1, spinner, platform, &history);
    EXPECT_EQ(found.position.readPosition, end);
    EXPECT_EQ(found.tallies.hour[10], c.hour10);
    ASSERT_TRUE(found.history);
    EXPECT_FALSE(found.history->replaced);
    EXPECT_EQ(found.history->linesRead, 0);
    EXPECT_EQ(found.history->mark.stateRecordBefore,
              c.restarted ? std::optional<std::uint64_t>(kNoted) : std::nullopt);
    EXPECT_EQ(console.trimmedRow(2) == "         *** Log # 1 was replaced; read from its start",
              c.restarted);
  }
}

/// What the history's days hold, summed over the days.
DayCounts allDays(const HistoryGain& gain) {
  DayCounts all;
  for (const auto& [day, counts] : gain.days) addCounts(all, counts);
  return all;
}

// A history behind TALLIX.DAT (lost and filled again, or behind by a line)
// reads up to TALLIX.DAT's position on its own: no spinner turns for it, a
// node with nothing new for TALLIX.DAT says so, and a position inside a line
// counts that line from there on in TALLIX.DAT, the whole of it in the history.
TEST_F(LogReaderTest, AHistoryBehindTallixDatIsNotSeenByIt) {
  const std::string log = "10:00 a\r\n10:01 b\r\n10:02 * DOOR LORD opened\r\n";
  const std::int32_t end = static_cast<std::int32_t>(log.size()) + 1;
  const struct {
    const char* name;
    NodePosition stored;
    LogMark mark;
    bool readLines;
    int spinnerTurns;
    float doors;
    float hour10;
    std::int64_t historyLines;
    std::int64_t historyDoors;
    std::int64_t historyHour10;
  } cases[] = {
      {"lost, nothing new", {44, end}, {}, false, 0, 0, 0, 3, 1, 3},
      {"lost, inside the last line", {30, 25}, {}, true, 1, 1, 0, 3, 1, 3},
      {"behind by a line",
       {18, 19},
       {.readPosition = 10, .fingerprint = "10:00 a\r\n", .dayState = {}, .stateRecordBefore = {}},
       true,
       1,
       1,
       1,
       2,
       1,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files.files["ACTIVITY.1"] = log;
    // A history begun anew asks about every log, new bytes or not.
    HistoryLookup history{.markOf = [&](int) -> std::optional<LogMark> { return c.mark; },
                          .everyLog = c.mark.readPosition == 1,
                          .runDate = *dayOfDateText("03-15-1995")};
    console.clear();
    const int spinnerBefore = spinner.index();

    const NodeScan found =
        scanNode(config, state, totals, c.stored, 1, spinner, platform, &history);

    EXPECT_EQ(found.readLines, c.readLines);
    if (!c.readLines) {
      EXPECT_EQ(console.trimmedRows(),
                (std::vector<std::string>{trimmed(readingLog(1)), trimmed(nothingNewInLog(1))}));
    } else {
      EXPECT_EQ(found.position.readPosition, end);
    }
    EXPECT_EQ(spinner.index(), (spinnerBefore + c.spinnerTurns - 1) % 4 + 1);
    EXPECT_EQ(found.totals.doors, c.doors);
    EXPECT_EQ(found.tallies.hour[10], c.hour10);
    ASSERT_TRUE(found.history);
    EXPECT_FALSE(found.history->replaced);
    EXPECT_EQ(found.history->linesRead, c.historyLines);
    EXPECT_EQ(found.history->mark.readPosition, end);
    EXPECT_EQ(found.history->mark.fingerprint, log.substr(log.size() - 44));
    EXPECT_EQ(allDays(*found.history).doors, c.historyDoors);
    EXPECT_EQ(allDays(*found.history).hour[10], c.historyHour10);
  }
}

// A log the history finds replaced that holds no whole line yet keeps the
// history's mark: the next run finds it replaced again, and TALLIX.DAT reads
// it from its start then.
TEST_F(LogReaderTest, AReplacedLogWithNoWholeLineIsFoundReplacedAgain) {
  const LogMark mark{
      .readPosition = 10, .fingerprint = "10:00 x\r\n", .dayState = {}, .stateRecordBefore = {}};
  HistoryLookup history{.markOf = [&](int) -> std::optional<LogMark> { return mark; },
                        .runDate = *dayOfDateText("03-15-1995")};
  const NodePosition stored{9, 10};
  const std::string wasReplaced = "         *** Log # 1 was replaced; read from its start";
  files.files["ACTIVITY.1"] = "20:00 a line the host is still writing";

  const NodeScan first = scanNode(config, state, totals, stored, 1, spinner, platform, &history);
  EXPECT_FALSE(first.readLines);
  EXPECT_FALSE(first.history);
  EXPECT_EQ(console.trimmedRows(), (std::vector<std::string>{trimmed(readingLog(1)), wasReplaced,
                                                             trimmed(nothingNewInLog(1))}));

  files.files["ACTIVITY.1"] += "\r\n";
  console.clear();
  const NodeScan next = scanNode(config, state, totals, stored, 1, spinner, platform, &history);
  EXPECT_TRUE(next.readLines);
  EXPECT_EQ(console.trimmedRow(2), wasReplaced);
  EXPECT_EQ(next.tallies.hour[20], 1);
  ASSERT_TRUE(next.history);
  EXPECT_TRUE(next.history->replaced);
  EXPECT_EQ(next.history->linesRead, 1);
}

}  // namespace
