// tallix-stats on the state file that TALLIX leaves in a copy of the demo
// folder after its two demo runs (under faketime, so the file is the same at
// every run): each form against its golden file in tests/fixtures/stats, the
// JSON against the figures of the display file, and files that are not state
// files. The golden files are tallix-stats' output on that state file; after
// a deliberate change of the output, write them anew from a build's
// tallix-stats in such a folder (see kDemoClock) and review the difference.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "display/speed_labels.h"
#include "history/board_days.h"
#include "platform/database.h"
#include "platform/file_lock.h"
#include "support/demo_folder.h"
#include "support/e2e.h"
#include "support/state_file_bytes.h"

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// Runs tallix-stats with the clock at kDemoClock, even where a test gave its own times to the runs
// of tallix that prepared the folder. The expected output must therefore follow from the state
// file and not from the time of reading.
RunResult runStats(const BbsFolder& folder, const std::vector<std::string>& arguments) {
  return runProgram(TALLIX_STATS_BINARY, folder, kDemoClock, arguments);
}

TEST(StatsDemo, EachFormIsItsGoldenFileAndNothingIsWritten) {
  DemoFolder folder;
  // Taken before the first form runs and compared after the last, so that a write by any of the
  // three shows.
  const std::string stateFile = folder.read("TALLIX.DAT");
  struct Form {
    std::vector<std::string> arguments;
    std::string golden;
  };
  const Form forms[] = {
      {{}, "stats/demo.txt"}, {{"--json"}, "stats/demo.json"}, {{"--csv"}, "stats/demo.csv"}};
  for (const Form& form : forms) {
    SCOPED_TRACE(form.golden);
    RunResult result = runStats(folder, form.arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output, fixture(form.golden));
  }
  EXPECT_EQ(folder.read("TALLIX.DAT"), stateFile);
  // The two runs of tallix left this lock file. The reader must neither remove it nor put anything
  // in it.
  EXPECT_TRUE(folder.exists("TALLIX.LCK"));
  EXPECT_EQ(folder.read("TALLIX.LCK"), "");
}

/// The number the display file shows after `label`, its digit grouping removed.
long displayedFigure(const std::string& display, const std::string& label) {
  // The first place where the label stands counts, so a label has to be distinctive enough not to
  // turn up earlier in the display file.
  std::size_t at = display.find(label);
  if (at == std::string::npos) throw std::runtime_error("no " + label + " in the display file");
  // The figure stands between the colour code @0B@ and the next @ sign; code + 4 steps over the
  // code itself. From "@0B@ 1,234@" the part " 1,234" is cut out, the loop drops the space and the
  // comma, and 1234 is returned. The label must have such a code after it.
  std::size_t code = display.find("@0B@", at);
  std::size_t end = display.find('@', code + 4);
  std::string digits;
  for (char c : display.substr(code + 4, end - code - 4)) {
    if (c != ' ' && c != ',') digits += c;
  }
  // std::stol throws when no digit was collected, so an empty figure ends the test as an error and
  // does not count as zero.
  return std::stol(digits);
}

TEST(StatsDemo, JsonCarriesTheFiguresOfTheDisplayFile) {
  DemoFolder folder;
  RunResult result = runStats(folder, {"--json"});
  ASSERT_EQ(result.status, 0);
  const Json report = Json::parse(result.output);
  const Json& totals = report.at("totals");
  const std::string display = folder.read("STATS.BBS");
  // The label is looked up with a space before it and " bps = " after it, so that a short speed
  // cannot match the tail of a longer one, as 400 would inside 14400.
  for (std::string_view label : kSpeedLabels) {
    SCOPED_TRACE(label);
    EXPECT_EQ(totals.at("calls_by_speed").at(std::string(label)).get<long>(),
              displayedFigure(display, " " + std::string(label) + " bps = "));
  }
  // Pairs each field of the JSON totals with the wording of the same counter in the display file.
  // Renaming either side needs a change here.
  const std::pair<const char*, const char*> counters[] = {
      {"new_users", "New Users Added"}, {"messages", "Messages Left"},
      {"uploads", "Files Uploaded"},    {"downloads", "Files Downloaded"},
      {"doors", "Doors Opened"},        {"total_calls", "TOTAL CALLS"},
  };
  for (const auto& [field, label] : counters) {
    SCOPED_TRACE(field);
    EXPECT_EQ(totals.at(field).get<long>(), displayedFigure(display, label));
  }
  EXPECT_EQ(totals.at("hours").size(), 24u);
  EXPECT_EQ(totals.at("weekdays").size(), 7u);
  // The date range of the title line, and the totals as the nodes add up.
  EXPECT_NE(display.find("@0B@" + totals.at("from_date").at("text").get<std::string>() + "@0E@ to"),
            std::string::npos);
  // The display file is no help here, so the totals are checked against the report itself: each
  // hour and each weekday must be the sum of that position over all nodes.
  for (const char* counts : {"hours", "weekdays"}) {
    for (std::size_t i = 0; i < totals.at(counts).size(); ++i) {
      long sum = 0;
      for (const Json& node : report.at("nodes")) sum += node.at(counts).at(i).get<long>();
      EXPECT_EQ(totals.at(counts).at(i).get<long>(), sum) << counts << " " << i;
    }
  }
  // The start is midnight of a day, not the time at which the state file was prepared; the first
  // of the StatsDates tests expects the same of a run prepared at 07:00.
  EXPECT_EQ(report.at("since").at("iso"), "2026-12-21T00:00:00");
  EXPECT_EQ(report.at("json_version"), 1);
}

TEST(StatsDemo, AStateFileNamedWithoutAConfigurationShowsEveryNodeItHolds) {
  DemoFolder demo;
  BbsFolder copy;
  // The copy has another name and no TALLIX.CFG beside it, so the node count can come only from
  // the file's own records.
  copy.write("saved.dat", demo.read("TALLIX.DAT"));
  RunResult named = runStats(copy, {"--json", "saved.dat"});
  ASSERT_EQ(named.status, 0) << named.errors;
  // Both sides are parsed first, so this compares values and not layout; the exact text is held by
  // the golden file test.
  EXPECT_EQ(Json::parse(named.output), Json::parse(fixture("stats/demo.json")));
  // A reader creates no lock file: there is no run here to keep out of the way.
  EXPECT_FALSE(copy.exists("TALLIX.LCK"));
}

// The names of a folder's entries in sorted order. A directory iterator promises no order, so two
// listings of an unchanged folder could otherwise differ.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(StatsDemo, ReadsAFolderItMayNotWriteAndCreatesNothingThere) {
  DemoFolder demo;
  BbsFolder readOnly;
  // Only the configuration and the state file are copied. The lock file stays behind, so the
  // reader meets a folder where it is missing and cannot be created.
  for (const char* name : {"TALLIX.CFG", "TALLIX.DAT"}) readOnly.write(name, demo.read(name));
  const std::vector<std::string> before = namesIn(readOnly.path());
  // Mode 0555 still allows listing and reading but no new entries. Root is not bound by these
  // bits, so the comparison of names at the end is what shows a created file when the tests run as
  // root.
  ASSERT_EQ(::chmod(readOnly.path().c_str(), 0555), 0);
  RunResult result = runStats(readOnly, {"--csv"});
  ::chmod(readOnly.path().c_str(), 0755);
  EXPECT_EQ(result.status, 0);
  // No lock file, so no run to wait for, and nothing to say about it.
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.output, fixture("stats/demo.csv"));
  EXPECT_EQ(namesIn(readOnly.path()), before);
}

TEST(StatsDemo, WaitsForARunThatHoldsTheLock) {
  DemoFolder folder;
  // The test plays the part of a run by holding the lock itself. It is taken before the program
  // starts, and the optional lets the other thread release it with reset().
  std::optional<FileLock> run(std::in_place, folder.pathOf("TALLIX.LCK"),
                              FileLock::Mode::kExclusive, 0ms);
  // The release needs its own thread because runStats returns only when the program has ended, and
  // the program is waiting for this very lock.
  std::thread finish([&] {
    std::this_thread::sleep_for(300ms);
    run.reset();
  });
  RunResult result = runStats(folder, {"--csv"});
  // The join comes before any check; destroying a thread that is still joinable would terminate
  // the whole test program.
  finish.join();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, fixture("stats/demo.csv"));
}

// Log lines carry a two-digit year: 00 must become 2000 and 95 must become 1995, both in the
// stamped start and in the table's date range.
TEST(StatsDates, TheStartTakesTheCenturyInWhichTheCalendarCountsTheLogsYear) {
  struct Case {
    std::string prepared, scanned;  // the clock of the first run and of the scan
    std::string connectDate;        // the date field of the first connect line
    std::string startDate;          // the start stamped from it
    std::string activity;           // the table's date range
  } cases[] = {
      {"2000-01-03 07:00:00", "2000-01-04 09:00:00", "Mon, 01-03-00", "01-03-2000",
       "Mon, 01-03-2000 to Mon, 01-03-2000"},
      {"1995-01-02 07:00:00", "1995-01-03 09:00:00", "Mon, 01-02-95", "01-02-1995",
       "Mon, 01-02-1995 to Mon, 01-02-1995"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connectDate);
    BbsFolder folder;
    folder.writeConfig("Dated BBS", "", "STATS.BBS", "1", "", "");
    // A first run only prepares the state file and scans nothing, so the log is written after it
    // and read by the second run.
    runTallix(folder, c.prepared);
    folder.write("ACTIVITY.1",
                 "08:00:00 Ann Lee connected at 14400 bps on " + c.connectDate + "\r\n");
    ASSERT_EQ(runTallix(folder, c.scanned).status, 0);

    // Turns the clock's "2000-01-04 09:00:00" into the header's "01-04-2000"; substr(11) below
    // takes the "09:00:00" that goes with it.
    const std::string scanDate =
        c.scanned.substr(5, 2) + "-" + c.scanned.substr(8, 2) + "-" + c.scanned.substr(0, 4);
    // The header is the first 132-byte record. It must hold the time of the scan as the last run,
    // and as the start the day of the first call at midnight.
    EXPECT_EQ(folder.read("TALLIX.DAT").substr(0, 132),
              headerBytes(scanDate, c.scanned.substr(11), c.startDate, "00:00:00"));

    RunResult table = runStats(folder, {});
    ASSERT_EQ(table.status, 0) << table.errors;
    ASSERT_GE(table.lines.size(), 3u);
    EXPECT_EQ(table.lines[0], "Statistics since      " + c.startDate + " 00:00:00");
    EXPECT_EQ(table.lines[2], "Activity from         " + c.activity);
    RunResult json = runStats(folder, {"--json"});
    ASSERT_EQ(json.status, 0) << json.errors;
    EXPECT_EQ(Json::parse(json.output).at("since").at("date"), c.startDate);
  }
}

// The header is built by hand with the start year 1926, while the node's dates say 26. The table
// must show 2026 for all of them, so that the start agrees with the activity range.
TEST(StatsDates, TheTableShowsAStartStampedWithTheOldCenturyAsTheCalendarReadsIt) {
  BbsFolder folder;
  NodeRecord node;
  node.common.fromDate = "Mon, 12-21-26";
  node.common.toDate = "Tue, 12-22-26";
  folder.write("TALLIX.DAT",
               headerBytes("12-23-2026", "09:00:00", "12-21-1926", "00:00:00") + nodeBytes(node));
  // The file is named on the command line because this folder has no configuration to find it by.
  RunResult table = runStats(folder, {"TALLIX.DAT"});
  ASSERT_EQ(table.status, 0) << table.errors;
  ASSERT_GE(table.lines.size(), 3u);
  EXPECT_EQ(table.lines[0], "Statistics since      12-21-2026 00:00:00");
  EXPECT_EQ(table.lines[1], "Last run              12-23-2026 09:00:00");
  EXPECT_EQ(table.lines[2], "Activity from         Mon, 12-21-2026 to Tue, 12-22-2026");
}

// The date range holds what followed "bps on " in a caller's connect line,
// a name too; the table is for a terminal. The JSON escapes such bytes itself.
TEST(StatsTable, ShowsControlBytesOfTheDateRangeAsQuestionMarks) {
  BbsFolder folder;
  folder.writeConfig("Night Owl BBS", "", "STATS.BBS", "1", "", "");
  runTallix(folder, "2026-12-21 07:00:00");
  // The second caller's name contains "bps on ", so the date field begins there and not at the
  // real date. The field holds 13 bytes, the length of "Mon, 12-21-26", which is why the expected
  // text ends in "@CL" and the S is cut off.
  folder.write(
      "ACTIVITY.1",
      "08:02:11 Jane Miller connected at 28800 bps on Mon, 12-21-26\r\n"
      "09:30:00 Eve bps on \x1b]0;X\x07\x1b[2J@CLS nnected at 14400 bps on Tue, 12-22-26\r\n");
  ASSERT_EQ(runTallix(folder, kDemoClock).status, 0);
  const RunResult table = runStats(folder, {});
  EXPECT_EQ(table.status, 0) << table.errors;
  // Each of the three control bytes, ESC, BEL and ESC, becomes one question mark, and the
  // printable bytes around them stay as they are.
  EXPECT_NE(table.output.find("\nActivity from         Mon, 12-21-2026 to ?]0;X??[2J@CL\n"),
            std::string::npos)
      << table.output;
  // The length 2 makes a set of ESC and BEL; neither may stand anywhere in the table, not just in
  // the date line.
  EXPECT_EQ(table.output.find_first_of(std::string("\x1b\x07", 2)), std::string::npos);
  // The JSON loses nothing: once parsed, the field gives back the original bytes.
  const RunResult json = runStats(folder, {"--json"});
  EXPECT_EQ(Json::parse(json.output)["totals"]["to_date"]["text"],
            std::string("\x1b]0;X\x07\x1b[2J@CL"));
}

TEST(StatsErrors, AFileThatIsNotAStateFileIsOneLineOnStandardError) {
  DemoFolder demo;
  const std::string valid = demo.read("TALLIX.DAT");
  std::string foreignHeader = valid;
  // Byte 84 begins the first date of the header, so 84 + 2 is its first dash. One wrong separator
  // is enough to make the header foreign while the file's size stays right.
  foreignHeader[84 + 2] = '/';
  struct Case {
    std::string name;
    std::string bytes;
    std::string says;
  };
  // The sizes choose the message. One byte short is no multiple of 132. A lone header of 132 bytes
  // and an empty file are both whole multiples, so they must fail on the count of records instead.
  const Case cases[] = {
      {"invalid header", foreignHeader, "header was not written by TALLIX"},
      {"truncated", valid.substr(0, valid.size() - 1), "not a whole number of 132-byte records"},
      {"header only", valid.substr(0, 132), "fewer than a header and one node record"},
      {"empty", "", "fewer than a header and one node record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BbsFolder folder;
    folder.write("TALLIX.DAT", c.bytes);
    // The last form is only a marker for the table: it is never passed on, since the table is what
    // comes without an option.
    for (const char* form : {"--json", "--csv", "--table-is-the-default"}) {
      std::vector<std::string> arguments = {"TALLIX.DAT"};
      if (std::string(form) != "--table-is-the-default") arguments.push_back(form);
      RunResult result = runStats(folder, arguments);
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.output, "");
      EXPECT_EQ(result.lines.size(), 0u);
      EXPECT_TRUE(result.errors.starts_with("tallix-stats: TALLIX.DAT: not a TALLIX state file"))
          << result.errors;
      EXPECT_NE(result.errors.find(c.says), std::string::npos) << result.errors;
      // Exactly one line end, so that a batch log gets a single line for each refused file.
      EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1);
    }
  }
}

TEST(StatsErrors, ALockFileThatIsNotARegularFileOrIsAPlantedLinkIsRefusedAtOnce) {
  const std::string refused =
      "tallix-stats: TALLIX.LCK: cannot be opened (not a regular file, a symbolic link of another "
      "user, or access refused)\n";
  struct Case {
    std::string what;
    std::function<void(const BbsFolder&)> plant;
    // Giving a link to another user takes root's rights.
    bool needsRoot;
  };
  // Opening a FIFO can block until its other end is opened, so a reader that simply opened the
  // lock file could hang here; the timedOut check below is for that.
  const Case cases[] = {
      {"FIFO", [](const BbsFolder& folder) { ::mkfifo(folder.pathOf("TALLIX.LCK").c_str(), 0666); },
       false},
      {"another user's link",
       [](const BbsFolder& folder) {
         // The link leads to an ordinary empty file, so its target gives no reason to refuse; what
         // counts is the owner of the link, which lchown changes without touching the target.
         folder.write("elsewhere", "");
         std::filesystem::create_symlink(folder.pathOf("elsewhere"), folder.pathOf("TALLIX.LCK"));
         ::lchown(folder.pathOf("TALLIX.LCK").c_str(), 4242, 4242);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without root the link would stay the tester's own and the case would test something else, so
    // it is passed over.
    if (c.needsRoot && ::geteuid() != 0) continue;
    DemoFolder folder;
    // The demo runs left a lock file, and neither mkfifo nor create_symlink replaces an existing
    // name.
    std::filesystem::remove(folder.pathOf("TALLIX.LCK"));
    c.plant(folder);
    RunResult result = runStats(folder, {});
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, refused);
  }
}

TEST(StatsErrors, MissingFilesAndBadArgumentsAreErrors) {
  // The folder stays empty for all cases, so the call without arguments fails on the missing
  // configuration file.
  BbsFolder folder;
  struct Case {
    std::vector<std::string> arguments;
    std::string says;
    int status;  ///< 2: a command line it refuses
  };
  // Status 1 means that something named or expected is not there; status 2 means that the command
  // line itself is refused.
  const Case cases[] = {
      {{}, "TALLIX.CFG: no such file", 1},
      {{"NOWHERE.DAT"}, "NOWHERE.DAT: no such file", 1},
      {{"-C", "missing"}, "missing: no such folder", 1},
      {{"--xml"}, "unknown option --xml; see tallix-stats --help", 2},
      {{"--json", "--csv"}, "--json and --csv exclude each other; see tallix-stats --help", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    RunResult result = runStats(folder, c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "tallix-stats: " + c.says + "\n");
  }
}

TEST(StatsCommandLine, VersionAndHelp) {
  BbsFolder folder;
  RunResult version = runStats(folder, {"--version"});
  EXPECT_EQ(version.output, "tallix-stats 1.4\n");
  EXPECT_EQ(version.status, 0);
  RunResult help = runStats(folder, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.output.starts_with("Usage: tallix-stats [-C DIR] [--json | --csv] [STATEFILE]"));
}

TEST(StatsCommandLine, WorksInTheFolderNamedByC) {
  DemoFolder demo;
  BbsFolder elsewhere;
  // The folder the program starts in is empty, so the golden output can come only from the one
  // given with -C.
  RunResult result = runStats(elsewhere, {"-C", demo.path(), "--csv"});
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.output, fixture("stats/demo.csv"));
}

// The report over the widest range costs what the history's own days cost:
// the range is brought within them before anything is drawn or summed, so
// its page and pictures are those of the history's own range.
TEST(StatsHtml, TheWidestRangeIsTheHistorysOwn) {
  DemoFolder folder;
  // The history's own first and last day are taken from the program's day rows, which are expected
  // oldest first.
  const RunResult days = runStats(folder, {"--days", "--json"});
  ASSERT_EQ(days.status, 0) << days.errors;
  const Json rows = Json::parse(days.output)["rows"];
  // front() and back() of an empty array are undefined, so the test must stop here if there are no
  // rows.
  ASSERT_FALSE(rows.empty());
  const std::string first = rows.front()["date"];
  const std::string last = rows.back()["date"];
  const std::vector<std::string> widest = {"--begin", "0001-01-01", "--end", "9999-12-31"};
  const std::vector<std::string> own = {"--begin", first, "--end", last};

  std::vector<std::string> arguments = {"--html"};
  arguments.insert(arguments.end(), widest.begin(), widest.end());
  const RunResult wide = runStats(folder, arguments);
  ASSERT_EQ(wide.status, 0) << wide.errors;
  arguments = {"--html"};
  arguments.insert(arguments.end(), own.begin(), own.end());
  // The whole page must match, so neither the requested years 0001 and 9999 nor anything derived
  // from them may appear in it.
  EXPECT_EQ(wide.output, runStats(folder, arguments).output);
  EXPECT_NE(wide.output.find("Calls per day, " + first + " to " + last), std::string::npos);

  // The same two ranges again for the picture, each written under its own name so that the files
  // can be compared byte for byte.
  for (const auto& range : {widest, own}) {
    arguments = {"--png", range == widest ? "widest.png" : "own.png", "--days"};
    arguments.insert(arguments.end(), range.begin(), range.end());
    const RunResult picture = runStats(folder, arguments);
    ASSERT_EQ(picture.status, 0) << picture.errors;
  }
  EXPECT_EQ(folder.read("widest.png"), folder.read("own.png"));
}

// Counts near the largest integer (a damaged or crafted history) saturate
// in the page's sums and charts, and a note says so, instead of failing.
TEST(StatsHtml, SumsPastTheLargestCountSaturateAndSaySo) {
  DemoFolder folder;
  // Written as a run of tallix writes, every page's checksum whole.
  PosixFileSystem files;
  Database database(files, folder.pathOf("TALLIX.DB"), DatabaseAccess::kReadWrite, 0);
  // The value is the largest signed 64-bit integer. Without a WHERE clause every day gets it in
  // three columns, so adding any further count above zero would pass the limit.
  database.exec(
      "UPDATE days SET calls_28800 = 9223372036854775807, hour_09 = "
      "9223372036854775807, minutes_logged = 9223372036854775807");
  // The board's days follow, as a run keeps them.
  recountBoardDays(database);
  // Standard error is compared as a whole, so the note must come exactly once for each call,
  // however many sums were cut off.
  const std::string note = "tallix-stats: a sum passed 9223372036854775807 and is shown as that\n";
  const RunResult page = runStats(folder, {"--html"});
  // A saturated sum is still a report: the exit status stays 0 and only the note tells of it.
  EXPECT_EQ(page.status, 0);
  EXPECT_EQ(page.errors, note);
  EXPECT_NE(page.output.find("<td>9223372036854775807</td>"), std::string::npos);
  // Each chart adds up the history in its own way, so each is asked for separately and must give
  // the note by itself.
  for (const char* chart : {"--days", "--months", "--hours"}) {
    const RunResult picture = runStats(folder, {"--png", "chart.png", chart});
    EXPECT_EQ(picture.status, 0) << chart;
    EXPECT_EQ(picture.errors, note) << chart;
  }
}

}  // namespace
