#include "run/run_history.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "days/day.h"
#include "platform/database.h"
#include "support/fake_clock.h"
#include "support/memory_console.h"
#include "support/temp_folder.h"

namespace {

/// A data directory on the disk, with a history that a first run began.
class RunHistoryTest : public ::testing::Test {
 protected:
  RunHistoryTest() {
    config.dataDir = folder.path() + "/";
    clock.date = "12-23-2026";
    clock.time = "10:00:00";
    RunHistory first(config, platform);
    first.lookup()->markOf(1);
    first.commitRun("scan", true);
  }

  std::int64_t historyFigure(const std::string& sql) {
    return Database(files, folder.pathOf("TALLIX.DB"), DatabaseAccess::kReadOnly, 0)
        .singleInteger(sql);
  }
  std::int64_t resets() {
    return historyFigure("SELECT count(*) FROM events WHERE kind = 'reset'");
  }

  TempFolder folder;
  PosixFileSystem files;
  Config config;
  MemoryConsole console;
  FakeClock clock;
  Platform platform{console, clock, files};
};

// A reset that a run cut off after it had recorded it is finished by the next
// run, which records it again: the history keeps one event of it, with the
// moment it began. An /RE is an event each time, whenever it ran.
TEST_F(RunHistoryTest, AResetIsRecordedOnceWhicheverRunFinishesIt) {
  const std::string begun = "2026-12-23 09:59:59";
  RunHistory(config, platform).commitReset("/RB", begun, {1, 2});
  RunHistory(config, platform).commitReset("/RB", begun, {1, 2});
  EXPECT_EQ(resets(), 1);
  EXPECT_EQ(historyFigure("SELECT count(*) FROM events WHERE started = '" + begun + "'"), 1);
  RunHistory(config, platform).commitReset("/RD", begun, {1, 2});
  EXPECT_EQ(resets(), 2);

  RunHistory(config, platform).commitReset("/RE", "", {});
  RunHistory(config, platform).commitReset("/RE", "", {});
  EXPECT_EQ(historyFigure("SELECT count(*) FROM events WHERE detail = '/RE' AND "
                          "started = '2026-12-23 10:00:00'"),
            2);
}

// A reset that takes the logs starts their marks over and leaves nothing
// behind; one that leaves them keeps their marks and the mark of a history
// behind, for the next scan to catch it up.
TEST_F(RunHistoryTest, OnlyAResetThatTakesTheLogsClearsTheMarkOfAHistoryBehind) {
  folder.write("TALLIX.DB.behind", "");
  RunHistory(config, platform).commitReset("/RE", "", {});
  EXPECT_TRUE(folder.exists("TALLIX.DB.behind"));
  EXPECT_EQ(resets(), 1);

  RunHistory(config, platform).commitReset("/RD", "2026-12-23 10:00:00", {1, 2});
  EXPECT_FALSE(folder.exists("TALLIX.DB.behind"));
  EXPECT_EQ(historyFigure("SELECT count(*) FROM logs WHERE read_position = 1"), 2);
  EXPECT_EQ(console.trimmedRows(), std::vector<std::string>{});
}

// A scan with a history to be caught up from every log clears the mark only
// when it covered every node; a scan of one node leaves it, or makes it where
// it begins a history that was missing.
TEST_F(RunHistoryTest, ARunOfOneNodeLeavesAHistoryToCatchUpMarked) {
  struct Case {
    bool behind;
    bool missing;
    bool everyNode;
    bool behindAfter;
  } cases[] = {
      {true, false, false, true}, {true, false, true, false},   {false, true, false, true},
      {false, true, true, false}, {false, false, false, false}, {false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "behind " << c.behind << ", missing " << c.missing
                                    << ", every node " << c.everyNode);
    std::filesystem::remove(folder.pathOf("TALLIX.DB.behind"));
    if (c.behind) folder.write("TALLIX.DB.behind", "");
    if (c.missing) std::filesystem::remove(folder.pathOf("TALLIX.DB"));
    RunHistory history(config, platform);
    // The scan asks the history about a log, as it does about every log of
    // a history to be caught up.
    ASSERT_NE(history.lookup(), nullptr);
    history.lookup()->markOf(1);
    history.commitRun("scan", c.everyNode);
    EXPECT_EQ(folder.exists("TALLIX.DB.behind"), c.behindAfter);
  }
}

}  // namespace

// A long log's days reach the history before its scan ends; they count only
// with the scan's end, and a log that fails half way leaves none of them.
TEST_F(RunHistoryTest, DaysHandedOverBeforeTheEndCountWithTheNodeOrNotAtAll) {
  const Day early = *dayOfIsoText("2026-01-01");
  const Day late = *dayOfIsoText("2026-02-01");
  const DaysCounted earlyDays{{early, DayCounts{.newUsers = 2}}};
  HistoryGain gain;
  gain.days = {{early, DayCounts{.newUsers = 1}}, {late, DayCounts{.newUsers = 5}}};
  gain.mark.readPosition = 100;
  {
    RunHistory run(config, platform);
    run.lookup()->markOf(1);
    run.addDaysSoFar(1, earlyDays);
    run.store(1, gain);
    run.addDaysSoFar(2, earlyDays);
    run.addDaysSoFar(2, earlyDays);
    run.dropDaysSoFar();
    run.store(3, gain);
    run.commitRun("scan", true);
  }
  const struct {
    const char* sql;
    std::int64_t figure;
  } cases[] = {
      {"SELECT new_users FROM days WHERE node = 1 AND day = '2026-01-01'", 3},
      {"SELECT new_users FROM days WHERE node = 1 AND day = '2026-02-01'", 5},
      {"SELECT count(*) FROM days WHERE node = 2", 0},
      {"SELECT new_users FROM days WHERE node = 3 AND day = '2026-01-01'", 1},
      {"SELECT new_users FROM board_days WHERE day = '2026-01-01'", 4},
      {"SELECT new_users FROM board_days WHERE day = '2026-02-01'", 10},
  };
  for (const auto& c : cases) EXPECT_EQ(historyFigure(c.sql), c.figure) << c.sql;
}
