/*
 * Runs the program in-process on an in-memory file system and judges it by what it leaves there,
 * on the screen and in the sound count. A test fills the files, calls the shared helper with a
 * command tail and compares rows, files or file operations afterwards. The file system belongs to
 * the test and outlives a run, so a second run finds the state file that the first one prepared.
 */
#include "run/run.h"

#include <string>

#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "support/fake_file_system.h"
#include "support/memory_console.h"

namespace {

/// Runs TALLIX in-process on `files` with a fake clock, and gives its screen.
MemoryConsole runOn(FakeFileSystem& files, const std::string& commandTail = "") {
  // Clock, console and platform last for one run; what carries over to the next is in `files`. The
  // console is returned by value, since the platform that refers to it ends here.
  FakeClock clock;
  MemoryConsole console;
  Platform platform{console, clock, files};
  runTallix(commandTail, platform);
  return console;
}

TEST(RunTallix, MoreThan255LogsBeepOnceAndEndTheRunAfterTheHeaderIsLoaded) {
  FakeFileSystem files;
  // The fifth line is the number of logs: 300 is past the 255 that the next test shows to be
  // accepted.
  files.files["TALLIX.CFG"] = "Test BBS\r\n\r\n\r\nSTATS.BBS\r\n300\r\n\r\n\r\n";
  const MemoryConsole console = runOn(files);

  EXPECT_EQ(console.soundsMade(), 1);
  const std::vector<std::string> rows = console.trimmedRows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), "ERROR in Config.  Too Many Logs!");
  // The header load created the state file, empty; nothing was scanned.
  EXPECT_EQ(files.files["TALLIX.DAT"], "");
  EXPECT_FALSE(files.files.contains("STATS.BBS"));
}

TEST(RunTallix, ARunWithinTheTablesMakesNoSound) {
  FakeFileSystem files;
  files.files["TALLIX.CFG"] = "Test BBS\r\n\r\n\r\nSTATS.BBS\r\n255\r\n\r\n\r\n";
  const MemoryConsole console = runOn(files);

  EXPECT_EQ(console.soundsMade(), 0);
  // One header record and 255 node records make 256 records of 132 bytes.
  EXPECT_EQ(files.files["TALLIX.DAT"].size(), 256u * 132);
}

TEST(RunTallix, AScanStoresTheCommonDataWithItsLineAndTwoEmptyOnesBeforeTheClosingLines) {
  FakeFileSystem files;
  files.files["TALLIX.CFG"] = "Test BBS\r\n\r\n\r\nSTATS.BBS\r\n1\r\n\r\n\r\n";
  runOn(files);  // the first run prepares the state file
  files.files["ACTIVITY.1"] = "10:05 X connected at 2400 bps on Mon, 01-02-95\r\n";
  const MemoryConsole console = runOn(files);

  const std::vector<std::string> rows = console.trimmedRows();
  // The iterator five rows before the end is valid only if there are that many rows, so the test
  // stops here otherwise.
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(rows.end() - 5, rows.end()),
            (std::vector<std::string>{"         Updating Common Data...", "", "",
                                      "Wildcat Log Activity Update Complete!",
                                      "Thanks for using TALLIX from Velmora Co."}));
}

TEST(RunTallix, ARunThatCannotHaveTheLockDoesNothing) {
  FakeFileSystem files;
  files.files["TALLIX.CFG"] = "Test BBS\r\n\r\n\r\nSTATS.BBS\r\n1\r\n\r\n\r\n";
  files.files["ACTIVITY.1"] = "10:05 X connected at 2400 bps on Mon, 01-02-95\r\n";
  files.files["TALLIX.DAT"] = "what the other run left";
  files.heldElsewhere.insert("TALLIX.LCK");
  FakeClock clock;
  MemoryConsole console;
  Platform platform{console, clock, files};
  // A run that did nothing fails, so that --fail-on-error and cron hear of it.
  EXPECT_TRUE(runTallix("", platform));

  EXPECT_EQ(console.trimmedRows().back(),
            "         *** TALLIX.DAT is in use by another run; nothing was done");
  EXPECT_EQ(console.diagnostics(),
            std::vector<std::string>{
                "tallix: TALLIX.DAT is in use by another run past 60 seconds; nothing was done"});
  EXPECT_EQ(files.files["TALLIX.DAT"], "what the other run left");
  EXPECT_FALSE(files.files.contains("STATS.BBS"));
}

TEST(RunTallix, TheUsageScreenTakesNoLock) {
  FakeFileSystem files;
  runOn(files, "/?");
  EXPECT_EQ(files.operationsMade(FileOperation::kLock), 0);
  EXPECT_TRUE(files.journal().empty());
}

}  // namespace
