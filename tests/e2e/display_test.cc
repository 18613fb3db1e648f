// The display file as a scan run writes it, and a display file that cannot be
// written.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/console_lines.h"
#include "support/e2e.h"
#include "support/screen_columns.h"
#include "support/state_file_bytes.h"

namespace {

const std::string kPrepared = "2026-12-21 07:00:00";
const std::string kNow = "2026-12-24 09:00:00";

const std::string kNode1Log =
    "08:02:11 Jane Miller connected at 28800 bps on Mon, 12-21-26\r\n"
    "08:02:40 Jane Miller message left for Sysop\r\n"
    "08:10:05 Jane Miller MODEM.ZIP downloaded from area 2\r\n"
    "08:14:30 Jane Miller Signed off. Time Logged: 12 with 1 calls today\r\n"
    "09:30:00 Bob Stone connected at 14400 bps on Mon, 12-21-26\r\n"
    "09:31:12 * New user added: Bob Stone\r\n"
    "09:40:02 * DOOR TRADEWARS opened\r\n"
    "10:05:44 Bob Stone Signed off. Time Logged: 35 with 1 calls today\r\n"
    "13:15:00 Sysop on locally, Mon, 12-21-26\r\n"
    "13:20:10 Sysop NEWS.TXT UPLOADED in 12 seconds\r\n"
    "13:22:00 Sysop Signed off. Time Logged: 7 with 1 calls today\r\n"
    "19:45:13 Ann Lee connected at 33600 bps on Tue, 12-22-26\r\n"
    "19:46:00 * DOOR LORD opened\r\n"
    "20:30:20 Ann Lee Signed off. Time Logged: 45 with 1 calls today\r\n";
const std::string kNode2Log =
    "21:05:00 Carl Wu connected at 2400 bps on Tue, 12-22-26\r\n"
    "21:06:10 Carl Wu message left for Sysop\r\n"
    "21:07:00 Carl Wu message left for Jane Miller\r\n"
    "21:30:00 Carl Wu Signed off. Time Logged: 25 with 1 calls today\r\n"
    "23:59:00 Dana Cole connected at 115200 bps on Wed, 12-23-26\r\n"
    "00:10:00 Dana Cole Signed off. Time Logged: 11 with 1 calls today\r\n";

/// Two nodes, the statistics prepared three days ago and both logs written since.
void prepare(const BbsFolder& folder, const std::string& displayFileName) {
  folder.writeConfig("Night Owl BBS", "", displayFileName, "2", "CN1", "");
  runTallix(folder, kPrepared);
  folder.write("ACTIVITY.1", kNode1Log);
  folder.write("ACTIVITY.2", kNode2Log);
}

/// The visible console lines from the display file's first status line on:
/// what follows the last node's scan.
std::vector<std::string> fromWritingLine(
    const RunResult& run, const std::string& lastNodeLine = "Storing Updated File Info on LOG# 2") {
  return visibleLinesAfter(run.output, lastNodeLine);
}

TEST(Display, AScanRunShowsTheTotalsOfAllNodes) {
  BbsFolder folder;
  prepare(folder, "STATS.BBS");
  RunResult run = runTallix(folder, kNow);
  std::vector<std::string> console = fromWritingLine(run);
  ASSERT_GE(console.size(), 3u);
  EXPECT_EQ(console[0], statusText("*** Writing File:  STATS.BBS"));
  EXPECT_EQ(console[1], statusText("BBS Usage Percentage:  2.777778"));
  EXPECT_EQ(console[2], statusText("Updating Common Data..."));
  EXPECT_EQ(folder.read("STATS.BBS"), fixture("display/e2e_scan.bbs"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
}

TEST(Display, AStartStampedOnTheDayOfTheResetCountsTheUsageFromThatMidnight) {
  BbsFolder folder;
  folder.writeConfig("Night Owl BBS", "", "STATS.BBS", "1", "", "");
  runTallix(folder, "2026-12-21 19:00:00");
  folder.write("ACTIVITY.1",
               "14:00:00 Jane Miller connected at 28800 bps on Mon, 12-21-26\r\n"
               "15:00:00 Jane Miller Signed off. Time Logged: 60 with 1 calls today\r\n");

  RunResult run = runTallix(folder, "2026-12-21 20:00:00");

  // 60 minutes of the 1200 since midnight, not of the 60 since the reset.
  std::vector<std::string> console = fromWritingLine(run, "Storing Updated File Info on LOG# 1");
  ASSERT_GE(console.size(), 2u);
  EXPECT_EQ(console[1], statusText("BBS Usage Percentage:  5"));
  const std::string display = folder.read("STATS.BBS");
  EXPECT_NE(display.find("@0D@ 5%@0F@"), std::string::npos) << display;
  EXPECT_EQ(display.find("100%"), std::string::npos) << display;
  const HeaderRecord header = headerIn(folder.read("TALLIX.DAT"));
  EXPECT_EQ(header.startDate + " " + header.startTime, "12-21-2026 00:00:00");
}

TEST(Display, AMissingDirectoryEndsTheRunAndStoresNothingOfIt) {
  BbsFolder folder;
  prepare(folder, "NOWHERE/STATS.BBS");
  const std::string prepared = folder.read("TALLIX.DAT");
  RunResult failed = runTallix(folder, kNow);
  std::vector<std::string> expected = {statusText("*** Writing File:  NOWHERE/STATS.BBS"),
                                       statusText("BBS Usage Percentage:  2.777778")};
  for (const std::string& line : errorReport(76, 89)) expected.push_back(trimmed(line));
  EXPECT_EQ(fromWritingLine(failed), expected);
  EXPECT_EQ(failed.status, 0);
  EXPECT_FALSE(folder.exists("NOWHERE"));
  EXPECT_EQ(folder.read("TALLIX.DAT"), prepared);

  // The next run reads the same lines again, and nothing is lost or doubled.
  folder.writeConfig("Night Owl BBS", "", "STATS.BBS", "2", "CN1", "");
  RunResult next = runTallix(folder, kNow);
  EXPECT_EQ(folder.read("STATS.BBS"), fixture("display/e2e_scan.bbs"));
  EXPECT_EQ(next.errors, "");
}

// A caller's name is part of a connect line, and the date range is the 13
// bytes after the line's first "bps on ": a name can carry host codes and
// terminal escapes into the title that every later caller sees.
TEST(Display, ControlBytesAndAtSignsOfACallersNameAreBlanksInTheDateRange) {
  BbsFolder folder;
  folder.writeConfig("Night Owl BBS", "", "STATS.BBS", "1", "CN1", "");
  runTallix(folder, kPrepared);
  const std::string hostile = "@CLS@\x1b[2J\x07 co";
  folder.write("ACTIVITY.1",
               "08:02:11 Jane Miller connected at 28800 bps on Mon, 12-21-26\r\n"
               "09:30:00 Eve bps on " +
                   hostile + "nnected at 14400 bps on Tue, 12-22-26\r\n");
  const RunResult run = runTallix(folder, kNow);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  const std::string display = folder.read("STATS.BBS");
  const std::string title = display.substr(0, display.find("\r\n"));
  EXPECT_EQ(title, "@CLS@@NOPAUSE@@NOSTOP@" + std::string(8, ' ') +
                       "@0E@Activity from @0B@Mon, 12-21-26@0E@ to @0B@ CLS  [2J  co"
                       "@0E@ on @0A@Night Owl BBS");
  EXPECT_EQ(display.find('\x1b'), std::string::npos);
  EXPECT_EQ(display.find('\x07'), std::string::npos);
  // The state file keeps the bytes as they were read.
  const CommonTotals common = nodeIn(folder.read("TALLIX.DAT"), 1).common;
  EXPECT_EQ(common.fromDate, "Mon, 12-21-26");
  EXPECT_EQ(common.toDate, hostile);
}

}  // namespace

namespace {

/// `calls` calls of `minutes` minutes each at 09:00 on 12-21-26.
std::string busyMorning(int calls, int minutes) {
  std::string log;
  for (int call = 0; call < calls; ++call) {
    log += "09:00:00 Caller connected at 28800 bps on Mon, 12-21-26\r\n";
    log += "09:00:30 Caller Signed off. Time Logged: " + std::to_string(minutes) +
           " with 1 calls today\r\n";
  }
  return log;
}

}  // namespace

// A busy board keeps the callers' screen in its box: graph labels of 1000 and
// more in three characters, a usage of 99.5 percent or more in three digits.
TEST(Display, ABusyBoardsGraphKeepsEveryBoxLineAtSeventySixColumns) {
  const struct {
    const char* name;
    int calls;
    int minutes;
    const char* topLabel;
    const char* percentage;
  } cases[] = {
      // Each call counts twice in its hour: its connect and its sign-off line.
      {"a thousand in one hour", 500, 1, "@07@1K0@0B@", "@0D@12%@0F@"},
      {"fifteen thousand, usage past 100", 7500, 2, "@07@15K@0B@", "@0D@347@0F@"},
      {"usage just past 99.5", 2150, 2, "@07@4K3@0B@", "@0D@100@0F@"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BbsFolder folder;
    folder.writeConfig("Busy BBS", "", "STATS.BBS", "1", "", "");
    runTallix(folder, "2026-12-21 00:00:00");
    folder.write("ACTIVITY.1", busyMorning(c.calls, c.minutes));
    const RunResult run = runTallix(folder, "2026-12-24 00:00:00");
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string display = folder.read("STATS.BBS");
    EXPECT_NE(display.find(c.topLabel), std::string::npos) << display;
    EXPECT_NE(display.find(c.percentage), std::string::npos) << display;
    // Every line of the box, the graph rows among them, is as wide as the box.
    std::size_t boxLines = 0;
    for (std::size_t start = 0, end; (end = display.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      const std::string line = display.substr(start, end - start);
      if (line.find('\xC3') == std::string::npos && line.find('\xB3') == std::string::npos)
        continue;
      ++boxLines;
      EXPECT_EQ(screenColumns(line), 76u) << line;
    }
    EXPECT_GE(boxLines, 10u);
  }
}
