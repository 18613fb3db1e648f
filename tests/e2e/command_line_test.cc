// The command lines of tallix, tallix-view and tallix-stats as one table:
// each case runs a program in a temporary folder ("here", which holds a
// TALLIX.CFG) beside another BBS folder ("there", named as {there} in the
// arguments), and checks the exit status, standard error, standard output
// and what the run did to the two folders.

#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/console_lines.h"
#include "support/demo_folder.h"
#include "support/e2e.h"

namespace {

const std::string kNow = "2026-12-22 10:00:00";
const std::string kUsage =
    "\n"
    "* * * * * *     TALLIX  Version  1.4     * * * * * *\n"
    "Call, file and door statistics for multi-node BBS systems\n"
    "\n" +
    kUsageScreen;

enum class Program { kTallix, kView, kStats };

/// What the folders hold before the run.
enum class Setup {
  kConfigured,     ///< both folders: TALLIX.CFG only
  kPrepared,       ///< here: prepared by a first run, then a call in each node's log
  kIdleNode,       ///< as kPrepared, but node 2 has no log yet: a not-found line
  kUnreadableLog,  ///< as kPrepared, with a folder in ACTIVITY.2's place: an error report
  kNoConfig,       ///< here: nothing at all
  kTherePrepared,  ///< there: prepared by a first run; here: TALLIX.CFG only
  kDisplayFile,    ///< here: the demo's STATS.BBS, and out.txt holding "old"
};

/// How the program is started.
enum class Start {
  kPlain,           ///< standard input empty, standard output a pipe
  kFromPipe,        ///< standard input: STATS.BBS through a pipe
  kSmallFileLimit,  ///< no file may grow past 512 bytes (writes fail, not kill)
  kOnTerminal,      ///< standard output a terminal (TERM=xterm)
};

/// What the run leaves in the folders and shows, beyond status and messages.
enum class Effect {
  kNothingChanged,      ///< every file of both folders as it was
  kShowsUsageScreen,    ///< the host's usage screen, byte for byte; nothing changed
  kPreparedThere,       ///< there: TALLIX.DAT made; here unchanged
  kScannedHere,         ///< here: the display file written; there unchanged
  kShowsPlain,          ///< standard output: the plain text of the demo's display file
  kShowsColour,         ///< standard output: its colour text for a terminal
  kColourOnTerminal,    ///< the terminal shows escape codes
  kNoColourOnTerminal,  ///< the terminal shows the text without escape codes
  kWroteOutputFile,     ///< out.txt: the plain text, nothing left beside it
  kWrotePngFile,        ///< out.txt: a PNG picture
  kOutputOnly,          ///< nothing to see beyond the output and the status
};

struct Case {
  Program program;
  std::vector<std::string> arguments;
  Setup setup;
  Start start;
  std::vector<std::string> environment;  ///< NAME=value, for the program
  int status;
  /// A part of standard error; "" for an empty standard error; none: not
  /// looked at (whether an idle node's log is mentioned is no concern here).
  std::optional<std::string> errors;
  std::string output;  ///< a part of standard output; "" for an empty standard output
  Effect effect;
};

// The table keeps a case to a line or two, as a table reads best.
// clang-format off
const Case kCases[] = {
    // tallix: options it does not take are refused before anything is done.
    {Program::kTallix, {"-x"}, Setup::kConfigured, Start::kPlain, {}, 2,
     "tallix: unknown option -x; see tallix --help\n", "", Effect::kNothingChanged},
    {Program::kTallix, {"-V"}, Setup::kConfigured, Start::kPlain, {}, 2,
     "tallix: unknown option -V; see tallix --help\n", "", Effect::kNothingChanged},
    {Program::kTallix, {"-c", "{there}"}, Setup::kConfigured, Start::kPlain, {}, 2,
     "tallix: unknown option -c; see tallix --help\n", "", Effect::kNothingChanged},
    {Program::kTallix, {"--bogus", "3"}, Setup::kConfigured, Start::kPlain, {}, 2,
     "tallix: unknown option --bogus; see tallix --help\n", "", Effect::kNothingChanged},
    {Program::kTallix, {"--help", "--bogus"}, Setup::kConfigured, Start::kPlain, {}, 2,
     "tallix: unknown option --bogus; see tallix --help\n", "", Effect::kNothingChanged},
    {Program::kTallix, {"-C"}, Setup::kConfigured, Start::kPlain, {}, 2,
     "tallix: option -C needs a value; see tallix --help\n", "", Effect::kNothingChanged},
    {Program::kTallix, {"3", "--directory"}, Setup::kConfigured, Start::kPlain, {}, 2,
     "tallix: option --directory needs a value; see tallix --help\n", "", Effect::kNothingChanged},
    {Program::kTallix, {"--jobs", "0"}, Setup::kPrepared, Start::kPlain, {}, 2,
     "tallix: --jobs takes a number from 1 to 256, not 0; see tallix --help\n", "",
     Effect::kNothingChanged},
    {Program::kTallix, {"--jobs", "x", "1"}, Setup::kPrepared, Start::kPlain, {}, 2,
     "tallix: --jobs takes a number from 1 to 256, not x; see tallix --help\n", "",
     Effect::kNothingChanged},
    {Program::kTallix, {"--jobs=257"}, Setup::kPrepared, Start::kPlain, {}, 2,
     "tallix: --jobs takes a number from 1 to 256, not 257; see tallix --help\n", "",
     Effect::kNothingChanged},
    {Program::kTallix, {"-C", "{there}", "-j"}, Setup::kConfigured, Start::kPlain, {}, 2,
     "tallix: option -j needs a value; see tallix --help\n", "", Effect::kNothingChanged},
    // The four forms of the folder.
    {Program::kTallix, {"-C", "{there}"}, Setup::kConfigured, Start::kPlain, {}, 0, "",
     "TALLIX Started on Tuesday, 12-22-2026 at 10:00:00\n", Effect::kPreparedThere},
    {Program::kTallix, {"-C{there}"}, Setup::kConfigured, Start::kPlain, {}, 0, "",
     "TALLIX Started on", Effect::kPreparedThere},
    {Program::kTallix, {"--directory={there}"}, Setup::kConfigured, Start::kPlain, {}, 0, "",
     "TALLIX Started on", Effect::kPreparedThere},
    {Program::kTallix, {"--directory", "{there}"}, Setup::kConfigured, Start::kPlain, {}, 0, "",
     "TALLIX Started on", Effect::kPreparedThere},
    // The host's words keep their meaning.
    {Program::kTallix, {"/?"}, Setup::kConfigured, Start::kPlain, {}, 0, "", "TALLIX [node]",
     Effect::kShowsUsageScreen},
    {Program::kTallix, {"-C", "{there}", "?"}, Setup::kConfigured, Start::kPlain, {}, 0, "",
     "TALLIX [node]", Effect::kShowsUsageScreen},
    {Program::kTallix, {"-5"}, Setup::kPrepared, Start::kPlain, {}, 0, "",
     "\nScanning 2 log(s)....\n", Effect::kScannedHere},
    {Program::kTallix, {"1"}, Setup::kPrepared, Start::kPlain, {}, 0, "",
     "\nScanning Node # 1 log....\n", Effect::kScannedHere},
    {Program::kTallix, {"--help"}, Setup::kConfigured, Start::kPlain, {}, 0, "",
     "Usage: tallix [-C DIR] [--fail-on-error] [--jobs N] [NODE] [/RE | /RB | /RD]\n",
     Effect::kNothingChanged},
    {Program::kTallix, {"--version"}, Setup::kConfigured, Start::kPlain, {}, 0, "",
     "tallix 1.4\n", Effect::kNothingChanged},
    // --fail-on-error: exit status 1 only after an error report (or an error
    // that ended the run); an idle node's missing log is none.
    {Program::kTallix, {"--fail-on-error"}, Setup::kPrepared, Start::kPlain, {}, 0, "",
     "Update Complete!", Effect::kScannedHere},
    {Program::kTallix, {"--fail-on-error"}, Setup::kIdleNode, Start::kPlain, {}, 0, std::nullopt,
     "### Activity Log for Node # 2 NOT FOUND!", Effect::kScannedHere},
    {Program::kTallix, {"--fail-on-error"}, Setup::kUnreadableLog, Start::kPlain, {}, 1,
     "tallix: cannot open ACTIVITY.2 in ",
     "An Error has occured.  Error # 75", Effect::kScannedHere},
    {Program::kTallix, {}, Setup::kUnreadableLog, Start::kPlain, {}, 0,
     "tallix: cannot open ACTIVITY.2 in ",
     "An Error has occured.  Error # 75", Effect::kScannedHere},
    {Program::kTallix, {"--fail-on-error"}, Setup::kNoConfig, Start::kPlain, {}, 1,
     "tallix: cannot open TALLIX.CFG in ", "### Activity Log for Node # 0 NOT FOUND!",
     Effect::kNothingChanged},

    // tallix-view
    {Program::kView, {"-x", "STATS.BBS"}, Setup::kDisplayFile, Start::kPlain, {}, 2,
     "tallix-view: unknown option -x; see tallix-view --help\n", "", Effect::kNothingChanged},
    {Program::kView, {"--bogus", "--help"}, Setup::kDisplayFile, Start::kPlain, {}, 2,
     "tallix-view: unknown option --bogus; see tallix-view --help\n", "",
     Effect::kNothingChanged},
    {Program::kView, {"STATS.BBS", "-o"}, Setup::kDisplayFile, Start::kPlain, {}, 2,
     "tallix-view: option -o needs a value; see tallix-view --help\n", "",
     Effect::kNothingChanged},
    {Program::kView, {"--color=blue", "STATS.BBS"}, Setup::kDisplayFile, Start::kPlain, {}, 2,
     "tallix-view: --color takes auto, always or never, not blue; see tallix-view --help\n", "",
     Effect::kNothingChanged},
    {Program::kView, {"/nonexist"}, Setup::kDisplayFile, Start::kPlain, {}, 1,
     "tallix-view: cannot open /nonexist: No such file or directory\n", "",
     Effect::kNothingChanged},
    {Program::kView, {"-"}, Setup::kDisplayFile, Start::kFromPipe, {}, 0, "", "Activity from",
     Effect::kShowsPlain},
    {Program::kView, {"--color=always", "STATS.BBS"}, Setup::kDisplayFile, Start::kPlain,
     {"NO_COLOR=1"}, 0, "", "Activity from", Effect::kShowsColour},
    {Program::kView, {"STATS.BBS"}, Setup::kDisplayFile, Start::kOnTerminal, {}, 0, "",
     "Activity from", Effect::kColourOnTerminal},
    {Program::kView, {"STATS.BBS"}, Setup::kDisplayFile, Start::kOnTerminal, {"NO_COLOR=1"}, 0,
     "", "Activity from", Effect::kNoColourOnTerminal},
    {Program::kView, {"--color=never", "STATS.BBS"}, Setup::kDisplayFile, Start::kOnTerminal, {},
     0, "", "Activity from", Effect::kNoColourOnTerminal},
    // On a terminal its standard error shows among the output.
    {Program::kView, {"--png", "STATS.BBS"}, Setup::kDisplayFile, Start::kOnTerminal, {}, 2,
     std::nullopt, "tallix-view: a PNG picture needs -o FILE or a pipe; see tallix-view --help",
     Effect::kNothingChanged},
    {Program::kView, {"-o", "out.txt", "STATS.BBS"}, Setup::kDisplayFile, Start::kPlain, {}, 0,
     "", "", Effect::kWroteOutputFile},
    {Program::kView, {"--png", "--output", "out.txt", "STATS.BBS"}, Setup::kDisplayFile,
     Start::kPlain, {}, 0, "", "", Effect::kWrotePngFile},
    // -o: the old file stays when the new one cannot be made whole.
    {Program::kView, {"--plain", "-o", "out.txt", "MISSING.BBS"}, Setup::kDisplayFile,
     Start::kPlain, {}, 1, "tallix-view: cannot open MISSING.BBS in ", "",
     Effect::kNothingChanged},
    {Program::kView, {"--html", "-o", "out.txt", "STATS.BBS"}, Setup::kDisplayFile,
     Start::kSmallFileLimit, {}, 1, ": File too large\n", "", Effect::kNothingChanged},

    // tallix-stats
    {Program::kStats, {"-x"}, Setup::kTherePrepared, Start::kPlain, {}, 2,
     "tallix-stats: unknown option -x; see tallix-stats --help\n", "", Effect::kOutputOnly},
    {Program::kStats, {"-C"}, Setup::kTherePrepared, Start::kPlain, {}, 2,
     "tallix-stats: option -C needs a value; see tallix-stats --help\n", "", Effect::kOutputOnly},
    {Program::kStats, {"--json", "--csv"}, Setup::kTherePrepared, Start::kPlain, {}, 2,
     "tallix-stats: --json and --csv exclude each other; see tallix-stats --help\n", "",
     Effect::kOutputOnly},
    {Program::kStats, {"-C{there}"}, Setup::kTherePrepared, Start::kPlain, {}, 0, "",
     "Total calls           0\n", Effect::kOutputOnly},
    {Program::kStats, {"--directory", "{there}", "--csv"}, Setup::kTherePrepared, Start::kPlain,
     {}, 0, "", "\ntotal,", Effect::kOutputOnly},
    {Program::kStats, {"--directory={there}", "--json"}, Setup::kTherePrepared, Start::kPlain,
     {}, 0, "", "\"total_calls\": 0", Effect::kOutputOnly},
    // Without -C it reads here, where there is no state file.
    {Program::kStats, {}, Setup::kTherePrepared, Start::kPlain, {}, 1,
     "tallix-stats: TALLIX.DAT: no such file\n", "", Effect::kOutputOnly},
};
// clang-format on

using Snapshot = std::map<std::string, std::string>;

/// Every file of the folder by its name, with its bytes ("(folder)" for a folder).
Snapshot snapshot(const TempFolder& folder) {
  Snapshot files;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    files[name] = entry.is_directory() ? "(folder)" : folder.read(name);
  }
  return files;
}

void prepare(const BbsFolder& folder) {
  const RunResult run = runTallix(folder, "2026-12-22 08:00:00");
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_TRUE(folder.exists("TALLIX.DAT"));
}

void setUp(Setup setup, const BbsFolder& here, const BbsFolder& there) {
  if (setup == Setup::kNoConfig) return;
  here.writeConfig("Here BBS", "", "STATS.BBS", "2", "", "");
  there.writeConfig("There BBS", "", "STATS.BBS", "2", "", "");
  switch (setup) {
    case Setup::kPrepared:
    case Setup::kIdleNode:
    case Setup::kUnreadableLog:
      prepare(here);
      here.write("ACTIVITY.1", "09:12 Caller One on at 28800 bps on Tue, 12-22-26\r\n");
      if (setup == Setup::kPrepared) {
        here.write("ACTIVITY.2", "09:40 Caller Two on at 14400 bps on Tue, 12-22-26\r\n");
      }
      if (setup == Setup::kUnreadableLog) here.makeDirectory("ACTIVITY.2");
      break;
    case Setup::kTherePrepared: prepare(there); break;
    case Setup::kDisplayFile:
      here.write("STATS.BBS", fixture("view/STATS.BBS"));
      here.write("out.txt", "old\n");
      break;
    default: break;
  }
}

std::string binaryOf(Program program) {
  switch (program) {
    case Program::kTallix: return TALLIX_BINARY;
    case Program::kView: return TALLIX_VIEW_BINARY;
    case Program::kStats: return TALLIX_STATS_BINARY;
  }
  return {};
}

std::string quoted(const std::string& word) { return "'" + word + "'"; }

/// The command that starts the program as the case says: through env (with
/// the faked clock for tallix), and sh or script around it where needed.
std::vector<std::string> commandOf(const Case& c, const BbsFolder& there) {
  std::vector<std::string> program = {"env"};
  if (c.program == Program::kTallix) {
    program.push_back("LD_PRELOAD=" + fakeClockLibrary());
    program.push_back("FAKETIME=" + kNow);
  }
  if (c.start == Start::kOnTerminal) program.push_back("TERM=xterm");
  program.insert(program.end(), c.environment.begin(), c.environment.end());
  program.push_back(binaryOf(c.program));
  for (std::string word : c.arguments) {
    if (const std::size_t at = word.find("{there}"); at != std::string::npos) {
      word.replace(at, 7, there.path());
    }
    program.push_back(word);
  }
  std::vector<std::string> command;
  switch (c.start) {
    case Start::kPlain: return program;
    case Start::kFromPipe: command = {"sh", "-c", "cat STATS.BBS | \"$0\" \"$@\""}; break;
    case Start::kSmallFileLimit:
      // Ignored, the signal of a file past the limit would kill the program
      // instead of failing its write.
      command = {"sh", "-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\""};
      break;
    case Start::kOnTerminal: {
      std::string line;
      for (const std::string& word : program) line += quoted(word) + " ";
      return {"script", "-qec", line, "/dev/null"};
    }
  }
  command.insert(command.end(), program.begin(), program.end());
  return command;
}

void checkEffect(Effect effect, const RunResult& run, const BbsFolder& here, const BbsFolder& there,
                 const Snapshot& hereBefore, const Snapshot& thereBefore) {
  const Snapshot hereAfter = snapshot(here);
  const Snapshot thereAfter = snapshot(there);
  const bool hereChanged = hereAfter != hereBefore;
  const bool thereChanged = thereAfter != thereBefore;
  switch (effect) {
    case Effect::kNothingChanged:
      EXPECT_FALSE(hereChanged);
      EXPECT_FALSE(thereChanged);
      break;
    case Effect::kShowsUsageScreen:
      EXPECT_EQ(run.output, kUsage);
      EXPECT_FALSE(hereChanged);
      EXPECT_FALSE(thereChanged);
      break;
    case Effect::kPreparedThere:
      EXPECT_FALSE(hereChanged);
      EXPECT_TRUE(there.exists("TALLIX.DAT"));
      break;
    case Effect::kScannedHere:
      EXPECT_TRUE(here.exists("STATS.BBS"));
      EXPECT_FALSE(thereChanged);
      break;
    case Effect::kShowsPlain:
      EXPECT_EQ(run.output, fixture("view/STATS.txt"));
      EXPECT_FALSE(hereChanged);
      break;
    case Effect::kShowsColour:
      EXPECT_EQ(run.output, fixture("view/STATS.term"));
      EXPECT_FALSE(hereChanged);
      break;
    case Effect::kColourOnTerminal: EXPECT_NE(run.output.find("\x1b["), std::string::npos); break;
    case Effect::kNoColourOnTerminal: EXPECT_EQ(run.output.find("\x1b"), std::string::npos); break;
    case Effect::kWroteOutputFile: {
      EXPECT_EQ(here.read("out.txt"), fixture("view/STATS.txt"));
      Snapshot expected = hereBefore;
      expected["out.txt"] = fixture("view/STATS.txt");
      EXPECT_EQ(hereAfter, expected);  // nothing left beside it
      break;
    }
    case Effect::kWrotePngFile:
      EXPECT_TRUE(here.read("out.txt").starts_with("\x89PNG\r\n\x1a\n"));
      EXPECT_EQ(hereAfter.size(), hereBefore.size());
      break;
    case Effect::kOutputOnly: break;
  }
}

TEST(CommandLine, EachProgramReadsItsOptionsByTheSameRules) {
  for (const Case& c : kCases) {
    const char* names[] = {"tallix", "tallix-view", "tallix-stats"};
    SCOPED_TRACE(std::string(names[static_cast<int>(c.program)]) + " " +
                 testing::PrintToString(c.arguments));
    BbsFolder here;
    BbsFolder there;
    setUp(c.setup, here, there);
    const Snapshot hereBefore = snapshot(here);
    const Snapshot thereBefore = snapshot(there);
    const RunResult run = runCommand(here, commandOf(c, there));
    EXPECT_EQ(run.status, c.status);
    if (c.errors && c.errors->empty()) {
      EXPECT_EQ(run.errors, "");
    } else if (c.errors) {
      EXPECT_NE(run.errors.find(*c.errors), std::string::npos) << run.errors;
    }
    if (c.output.empty()) {
      EXPECT_EQ(run.output, "");
    } else {
      EXPECT_NE(run.output.find(c.output), std::string::npos) << run.output;
    }
    checkEffect(c.effect, run, here, there, hereBefore, thereBefore);
  }
}

/// What a sysop sees of the demo board's two runs (the first prepares
/// TALLIX.DAT, the second scans both logs) with the given options.
struct DemoRuns {
  std::string console;  ///< both runs' standard output and standard error
  std::string stateFile;
  std::string displayFile;
};

DemoRuns runDemo(const std::vector<std::string>& options) {
  BbsFolder folder;
  for (const char* name : {"TALLIX.CFG", "ACTIVITY.1", "ACTIVITY.2"}) {
    folder.write(name, demoFile(name));
  }
  folder.makeDirectory("BACKUP");
  DemoRuns runs;
  for (int run = 0; run < 2; ++run) {
    const RunResult result = runTallix(folder, kDemoClock, options);
    EXPECT_EQ(result.status, 0) << result.errors;
    runs.console += result.output + result.errors;
  }
  runs.stateFile = folder.read("TALLIX.DAT");
  runs.displayFile = folder.read("STATS.BBS");
  return runs;
}

TEST(CommandLine, TheNumberOfJobsChangesNothingASysopSees) {
  const DemoRuns oneJob = runDemo({"--jobs", "1"});
  ASSERT_NE(oneJob.console.find("Update Complete!"), std::string::npos) << oneJob.console;
  const std::vector<std::string> cases[] = {
      {"--jobs", "4"}, {"--jobs=2"}, {"-j", "256"}, {"-j8"}, {}};
  for (const std::vector<std::string>& options : cases) {
    SCOPED_TRACE(testing::PrintToString(options));
    const DemoRuns runs = runDemo(options);
    EXPECT_EQ(runs.console, oneJob.console);
    EXPECT_EQ(runs.stateFile, oneJob.stateFile);
    EXPECT_EQ(runs.displayFile, oneJob.displayFile);
  }
}

TEST(CommandLine, AnOutputFileInAFolderThatMayNotBeWrittenKeepsTheOldOne) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  BbsFolder here;
  here.write("STATS.BBS", fixture("view/STATS.BBS"));
  here.makeDirectory("web");
  here.write("web/stats.html", "old\n");
  std::filesystem::permissions(
      here.pathOf("web"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const RunResult run =
      runCommand(here, {TALLIX_VIEW_BINARY, "--html", "-o", "web/stats.html", "STATS.BBS"});
  std::filesystem::permissions(here.pathOf("web"), std::filesystem::perms::owner_all);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find(": Permission denied\n"), std::string::npos) << run.errors;
  EXPECT_EQ(here.read("web/stats.html"), "old\n");
}

}  // namespace
