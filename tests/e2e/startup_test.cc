// The run from its start to the choice of mode: usage screen, configuration
// file, start line, too many logs, the first run and the error report.

#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/console_lines.h"
#include "support/e2e.h"
#include "support/state_file_bytes.h"

namespace {

// Runs the program with chosen words, clock and files and compares mostly its whole output, from
// the first blank line on. The expected text is put together from kStartRows, kStartLine and the
// helpers for single messages, so it also shows how far a run got: a bad configuration file ends
// it before the start line, too many logs just after. Many tests check the state file or the
// display file too, since a run that stops early must not alter statistics. The first run in a
// configured folder only prepares the state file, so tests of a scan need a run before it.
const std::string kBanner = "* * * * * *     TALLIX  Version  1.4     * * * * * *";
const std::string kCredit = "Call, file and door statistics for multi-node BBS systems";
/// Rows 1 to 4 of every run, as the plain stream writes them.
const std::string kStartRows = "\n" + kBanner + "\n" + kCredit + "\n\n";
const std::string& kUsage = kUsageScreen;
const std::string kNow = "2026-12-22 10:00:00";
// Matches kNow only; a run given another clock prints another line.
const std::string kStartLine = "TALLIX Started on Tuesday, 12-22-2026 at 10:00:00\n";

/// Lines as the plain stream writes them, each with its line end.
std::string lines(const std::vector<std::string>& each) {
  // An empty entry becomes a blank line: {"", "x"} gives "\nx\n".
  std::string text;
  for (const std::string& line : each) text += line + "\n";
  return text;
}

// The count is passed as text, so a test can write it in forms such as "1E3".
void writeConfig(const BbsFolder& folder, const std::string& logCount = "2") {
  folder.writeConfig("Test BBS", "", "STATS.BBS", logCount, "", "");
}

TEST(Startup, TheUsageScreenNeedsNoConfigurationFile) {
  for (std::string word : {"/?", "?"}) {
    // The request is tried as first, second and tenth word. The tenth is the last place where it
    // counts, as the test after this one shows with an eleventh.
    for (std::vector<std::string> arguments :
         {std::vector<std::string>{word},
          {"/RB", word},
          {"1", "2", "3", "4", "5", "6", "7", "8", "9", word}}) {
      SCOPED_TRACE(testing::PrintToString(arguments));
      BbsFolder folder;
      RunResult run = runTallix(folder, kNow, arguments);
      EXPECT_EQ(run.output, kStartRows + kUsage);
      EXPECT_EQ(run.status, 0);
      EXPECT_FALSE(folder.exists("TALLIX.DAT"));
    }
  }
}

TEST(Startup, TheUsageRequestAsEleventhWordIsIgnored) {
  // The folder has no configuration file, so a run that passes over the request ends with the
  // message for node 0 instead of the usage screen.
  BbsFolder folder;
  RunResult run =
      runTallix(folder, kNow, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "/?"});
  EXPECT_EQ(run.output, kStartRows + logNotFound(0) + "\n");
}

TEST(Startup, APercentSignInWordOneWarnsThatTheHostLeftTheNodeOut) {
  BbsFolder folder;
  // The usage request ends the run right after the warning, so no configuration file is needed
  // here.
  RunResult run = runTallix(folder, kNow, {"%WCNODEID%", "/?"});
  EXPECT_EQ(run.output, kStartRows + ">>> WCNODEID Value NOT set correctly!\n" + kUsage);
}

TEST(Startup, AMissingConfigurationFileShowsNodeZeroNotFound) {
  BbsFolder folder;
  RunResult run = runTallix(folder, kNow);
  EXPECT_EQ(run.output, kStartRows + logNotFound(0) + "\n");
  // The console shows only the message about node 0; the file, the folder and the cause go to
  // standard error. The exit status is 0 all the same.
  EXPECT_EQ(run.errors, "tallix: cannot open TALLIX.CFG in " + folder.path() +
                            ": No such file or directory (error 53, step 10)\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(folder.exists("TALLIX.DAT"));
}

TEST(Startup, UnixOptionsDoOnlyWhatTheySay) {
  BbsFolder folder;
  // With a configuration file in place, a run that went on would create TALLIX.DAT. Its absence
  // further down shows that none of the four runs before that check got so far.
  writeConfig(folder);
  // --help is the Unix help; the host's usage screen stays /?'s.
  RunResult help = runTallix(folder, kNow, {"--help"});
  EXPECT_TRUE(help.output.starts_with("Usage: tallix [-C DIR]")) << help.output;
  EXPECT_EQ(runTallix(folder, kNow, {"-h"}).output, help.output);
  RunResult version = runTallix(folder, kNow, {"--version"});
  EXPECT_EQ(version.output, "tallix 1.4\n");
  RunResult refused = runTallix(folder, kNow, {"--verbose"});
  // Not even the banner is printed. The complaint goes to standard error, and the status is 2,
  // unlike the 0 of a run that ends with an error report.
  EXPECT_EQ(refused.output, "");
  EXPECT_EQ(refused.errors, "tallix: unknown option --verbose; see tallix --help\n");
  EXPECT_EQ(refused.status, 2);
  EXPECT_FALSE(folder.exists("TALLIX.DAT"));

  // -C runs in another folder, as if started there.
  BbsFolder elsewhere;
  // The current folder has no configuration file, so reaching the start line already proves that
  // the other folder was used.
  RunResult prepared = runTallix(elsewhere, kNow, {"-C", folder.path()});
  EXPECT_EQ(prepared.output, kStartRows + "\n" + kStartLine);
  EXPECT_EQ(prepared.status, 0);
  EXPECT_TRUE(folder.exists("TALLIX.DAT"));
  EXPECT_FALSE(elsewhere.exists("TALLIX.DAT"));
}

TEST(Startup, AShortConfigurationFileIsInputPastEndAtTheMissingLinesStep) {
  struct Case {
    std::string content;
    int step;
    std::string diagnostic;
  } cases[] = {
      {"", 11, "tallix: TALLIX.CFG ends before line 1 of 7 (error 62, step 11)\n"},
      {"BBS\r\nx\r\n\r\nSTATS.BBS\r\n2\r\n\r\n", 17,
       "tallix: TALLIX.CFG ends before line 7 of 7 (error 62, step 17)\n"},
      // Line feeds alone end lines too: five lines, the sixth is missing.
      {"BBS\nx\n\nSTATS.BBS\n2\n", 16,
       "tallix: TALLIX.CFG ends before line 6 of 7 (error 62, step 16)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.content));
    BbsFolder folder;
    folder.write("TALLIX.CFG", c.content);
    RunResult run = runTallix(folder, kNow);
    // The start line is absent because the configuration file is read before it is printed.
    EXPECT_EQ(run.output, kStartRows + lines(errorReport(62, c.step)));
    EXPECT_EQ(run.errors, c.diagnostic);
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(folder.exists("TALLIX.DAT"));
  }
}

TEST(Startup, TheFirstRunOnlyPreparesTheStateFile) {
  BbsFolder folder;
  writeConfig(folder);
  RunResult run = runTallix(folder, kNow);
  EXPECT_EQ(run.output, kStartRows + "\n" + kStartLine);
  const std::string header = headerBytes("12-22-2026", "10:00:00", "12-22-2026", "10:00:00");
  // One header and one blank record for each of the two configured nodes, with both dates in the
  // header set to the time of this run.
  EXPECT_EQ(folder.read("TALLIX.DAT"), header + blankNodeBytes() + blankNodeBytes());
  EXPECT_FALSE(folder.exists("STATS.BBS"));
}

TEST(Startup, AScanRunShowsEachStepOnItsOwnLine) {
  BbsFolder folder;
  writeConfig(folder, "3");
  // Prepares the state file at 08:00, but the first call moves the start of the statistics back to
  // midnight. Measured from 08:00, the 30 minutes would be 25 percent of 120 instead of the 5
  // percent expected below.
  runTallix(folder, "2026-12-22 08:00:00");
  folder.write("ACTIVITY.1",
               "09:00 Ann connected at 14400 bps on Tue, 12-22-26\r\n"
               "09:30 Ann Signed off. Time Logged: 30 with 1 calls today\r\n");
  // Node 2 gets no log, so the scan has to report the gap and go on to node 3.
  folder.write("ACTIVITY.3", "09:40 Bob connected at 2400 bps on Tue, 12-22-26\r\n");
  RunResult run = runTallix(folder, kNow);
  EXPECT_EQ(run.output, kStartRows + "\n" + kStartLine +
                            lines({"", "Scanning 3 log(s)....", readingLog(1), storingLog(1),
                                   readingLog(2), logNotFound(2), readingLog(3), storingLog(3),
                                   statusText("*** Writing File:  STATS.BBS"),
                                   // 30 minutes of the 600 since midnight of the first call's day
                                   statusText("BBS Usage Percentage: ", 5),
                                   statusText("Updating Common Data..."), "", "",
                                   "Wildcat Log Activity Update Complete!",
                                   "Thanks for using TALLIX from Velmora Co."}));
  EXPECT_EQ(run.status, 0);
  // Node 2 has no log yet while the others have theirs: nothing for cron to mail.
  EXPECT_EQ(run.errors, "");
}

// The beep of this case is checked in src/run/run_test.cc: a plain pipe has none.
TEST(Startup, MoreThan255LogsEndTheRunAfterTheHeaderIsLoaded) {
  // 256 is the first count over the limit, and 1E3 shows that a count written with an exponent is
  // read as a number, 1000.
  for (std::string count : {"256", "300", "1E3"}) {
    SCOPED_TRACE(count);
    BbsFolder folder;
    writeConfig(folder, count);
    RunResult run = runTallix(folder, kNow);
    EXPECT_EQ(run.output, kStartRows + "\n" + kStartLine + "ERROR in Config.  Too Many Logs! \n");
    EXPECT_EQ(run.status, 0);
    // The header load created the state file, empty.
    EXPECT_TRUE(folder.exists("TALLIX.DAT"));
    EXPECT_EQ(folder.read("TALLIX.DAT").size(), 0u);
  }
}

/// A state file of one node whose header is valid but whose start date has
/// a month below one; returns its bytes.
std::string writeDamagedStartDate(const BbsFolder& folder) {
  std::string header(132, ' ');
  // Two dates of 10 characters and two times of 8 fill the 36 bytes from 84 to 119. The second
  // date, "-1-01-1995", is the damaged start. Each replacement has the length of what it replaces,
  // so the header stays at 132 bytes.
  header.replace(84, 36, "12-21-202612:00:00-1-01-199500:00:00");
  header.replace(120, 12, std::string(12, '\0'));
  const std::string file = header + std::string(132, '\0');
  folder.write("TALLIX.DAT", file);
  return file;
}

TEST(Startup, AStartDateWithAMonthBelowOneIsAnIllegalValueOfTheDayNumber) {
  BbsFolder folder;
  writeConfig(folder, "1");
  const std::string damaged = writeDamagedStartDate(folder);
  RunResult run = runTallix(folder, kNow);
  EXPECT_EQ(run.output, kStartRows + "\n" + kStartLine + lines(errorReport(5, 903)));
  // The file is neither set aside nor initialised: the bad date ends the run with a report and
  // leaves the bytes alone.
  EXPECT_EQ(folder.read("TALLIX.DAT"), damaged);
}

TEST(Startup, ADamagedStartDateNeverBlocksAReset) {
  BbsFolder folder;
  writeConfig(folder, "1");
  writeDamagedStartDate(folder);
  // A reset writes a new start date without first working out a day number from the old one, so it
  // gets past the value that stops a scan.
  RunResult run = runTallix(folder, kNow, {"/RE"});
  EXPECT_EQ(run.output, kStartRows + "\n" + kStartLine);
  EXPECT_EQ(folder.read("TALLIX.DAT"),
            headerBytes("12-22-2026", "10:00:00", "12-22-2026", "10:00:00") + blankNodeBytes());
}

TEST(Startup, AnInvalidStateFileIsKeptBeforeItIsInitialised) {
  BbsFolder folder;
  writeConfig(folder);
  const std::string damaged(300, 'x');
  // The twelve x are bytes of the old header: initialising the file sets new dates but carries
  // these over.
  const std::string initialised =
      headerBytes("12-22-2026", "10:00:00", "12-22-2026", "10:00:00", std::string(12, 'x')) +
      blankNodeBytes() + blankNodeBytes();
  // Both rounds share one folder. In the second, the first name is already taken, so the copy goes
  // to the next free one and the earlier copy is not overwritten.
  for (const std::string kept : {"TALLIX.DAT.invalid", "TALLIX.DAT.invalid.2"}) {
    SCOPED_TRACE(kept);
    folder.write("TALLIX.DAT", damaged);
    RunResult run = runTallix(folder, kNow);
    EXPECT_EQ(run.output, kStartRows + "\n" + kStartLine +
                              "         *** TALLIX.DAT was not valid; kept as " + kept + "\n");
    EXPECT_EQ(folder.read(kept), damaged);
    EXPECT_EQ(folder.read("TALLIX.DAT"), initialised);
  }
  // A file of nothing but zeros holds no statistics: it is initialised as it is.
  folder.write("TALLIX.DAT", std::string(264, '\0'));
  // 264 zero bytes have the size of a header and one node. No line about a kept file appears, and
  // .3, the next free name, stays unused.
  RunResult run = runTallix(folder, kNow);
  EXPECT_EQ(run.output, kStartRows + "\n" + kStartLine);
  EXPECT_FALSE(folder.exists("TALLIX.DAT.invalid.3"));
}

TEST(Startup, AReaderThatGoesAwayDoesNotStopTheRun) {
  BbsFolder folder;
  writeConfig(folder, "1");
  // Prepares the state file, so that the run started below does a full scan and has many lines to
  // write.
  runTallix(folder, kNow);
  folder.write("ACTIVITY.1", "10:05 X connected at 2400 bps on Mon, 01-02-95\r\n");
  const std::string prepared = folder.read("TALLIX.DAT");
  // Standard output is a pipe whose reader is gone before the run begins:
  // every write to it fails (and would raise SIGPIPE).
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit on failure, so it runs none of the test program's exit handlers
  // or destructors. Status 126 means that the pipe or the folder change failed, 127 that the
  // program could not be started.
  if (child == 0) {
    int ends[2];
    if (::pipe(ends) != 0 || ::chdir(folder.path().c_str()) != 0) ::_exit(126);
    ::close(ends[0]);
    ::dup2(ends[1], STDOUT_FILENO);
    // The environment is built by hand because runTallix collects the output, while this run must
    // have nobody reading it.
    const std::string preload = "LD_PRELOAD=" + fakeClockLibrary();
    const std::string clock = "FAKETIME=" + kNow;
    ::execlp("env", "env", preload.c_str(), clock.c_str(), "TZ=UTC",
             "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0", TALLIX_BINARY,
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A run killed by SIGPIPE would not count as exited, and the message would name the signal.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // A changed state file and a display file show that the scan was carried through, not merely
  // that the program ended quietly.
  EXPECT_NE(folder.read("TALLIX.DAT"), prepared);
  EXPECT_TRUE(folder.exists("STATS.BBS"));
}

TEST(Startup, ANodeArgumentOutsideTheTablesIsRefusedBeforeAnythingIsRead) {
  for (std::string node : {"256", "2.5", "1E9"}) {
    SCOPED_TRACE(node);
    BbsFolder folder;
    writeConfig(folder);
    runTallix(folder, kNow);  // prepares the state file
    std::string prepared = folder.read("TALLIX.DAT");
    RunResult run = runTallix(folder, "2026-12-22 11:00:00", {node});
    std::string value = node == "1E9" ? "1E+09" : node;
    EXPECT_EQ(run.lines.back(), statusText("### Invalid node number " + value + " "));
    EXPECT_EQ(run.errors,
              "tallix: invalid node number " + value + " (1 to 255); nothing was scanned\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(folder.read("TALLIX.DAT"), prepared);
    EXPECT_FALSE(folder.exists("STATS.BBS"));
    // With --fail-on-error the batch hears of it in the exit status too.
    EXPECT_EQ(runTallix(folder, "2026-12-22 11:00:00", {"--fail-on-error", node}).status, 1);
  }
}

}  // namespace
