// The incremental scan over several runs: logs that grow, stay, shrink, stop at
// an end-of-file mark or are missing, a single node named on the command line,
// more nodes configured later, and a host that writes a log while the runs go on.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/console_lines.h"
#include "support/e2e.h"
#include "support/state_file_bytes.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kPrepared = "2026-12-20 08:00:00";
const std::string kFirstScan = "2026-12-21 09:00:00";
const std::string kSecondScan = "2026-12-22 09:00:00";

const std::string kMarkConnects = "14:05:10 Mark Smith connected at 14400 bps on Mon, 01-02-95\r\n";
const std::string kMarkOpensDoor = "14:20:03 * DOOR LORD opened\r\n";
const std::string kCarlConnects = "09:12:00 Carl Wu connected at 2400 bps on Tue, 01-03-95\r\n";
const std::string kJaneConnects = "15:00:00 Jane Doe connected at 28800 bps on Wed, 01-04-95\r\n";
const std::string kJaneSignsOff = "15:30:00 Signed off. Time Logged: 25 with 1 calls today\r\n";

// ---- The state file, read through the record codec

/// What a node's record says of its log: positions and counts, its common
/// totals left out (`commonFields` compares those). Arrays are 0-based as in
/// the file: speed class c at c - 1, Sunday at 0, the hour h at h.
NodeRecord nodeFields(const std::string& state, int node) {
  NodeRecord record = nodeIn(state, node);
  record.common = {};
  return record;
}

/// The common totals in node 1's record.
struct CommonFields {
  std::string fromDate;
  std::string toDate;
  std::array<int, 6> counters{};  // doors, new users, uploads, downloads, messages, minutes
  bool operator==(const CommonFields&) const = default;
};

void PrintTo(const CommonFields& common, std::ostream* out) {
  *out << common.fromDate << " to " << common.toDate << " "
       << testing::PrintToString(common.counters);
}

CommonFields commonFields(const std::string& state) {
  const CommonTotals common = nodeIn(state, 1).common;
  return {common.fromDate,
          common.toDate,
          {common.doors, common.newUsers, common.uploads, common.downloads, common.messages,
           common.minutesLogged}};
}

/// The start of the statistics the header holds: date and time.
std::string startOf(const std::string& state) {
  const HeaderRecord header = headerIn(state);
  return header.startDate + header.startTime;
}

/// A node's record after `lengthRead` bytes of its log were read, with the
/// counts given as (index, count) pairs.
NodeRecord readUpTo(std::size_t lengthRead, std::vector<std::pair<int, int>> speed,
                    std::vector<std::pair<int, int>> weekday,
                    std::vector<std::pair<int, int>> hour) {
  NodeRecord fields;
  fields.logLength = static_cast<std::int32_t>(lengthRead);
  fields.readPosition = static_cast<std::int32_t>(lengthRead) + 1;
  for (auto [i, count] : speed) fields.speed[i] = static_cast<std::int16_t>(count);
  for (auto [i, count] : weekday) fields.weekday[i] = static_cast<std::int16_t>(count);
  for (auto [i, count] : hour) fields.hour[i] = static_cast<std::int16_t>(count);
  return fields;
}

// ---- Runs

std::string logName(int node) { return "ACTIVITY." + std::to_string(node); }

void configure(const BbsFolder& folder, const std::string& logCount) {
  folder.writeConfig("Scan BBS", "", "STATS.BBS", logCount, "", "");
}

/// The console lines of the scan itself: after the scan line, up to the
/// display file's status line.
Lines scanLines(const RunResult& run) {
  return visibleLinesAfter(run.output, "Scanning", "*** Writing File:");
}

std::string reading(int node) { return trimmed(readingLog(node)); }
std::string storing(int node) { return trimmed(storingLog(node)); }
std::string nothingNew(int node) { return trimmed(nothingNewInLog(node)); }

/// The number in the display file's TOTAL CALLS field.
int displayedTotalCalls(const BbsFolder& folder) {
  const std::string display = folder.read("STATS.BBS");
  std::size_t label = display.find("TOTAL CALLS");
  if (label == std::string::npos) return -1;
  std::size_t value = display.find("@0B@", label) + 4;
  std::string digits;
  for (std::size_t i = value; i < display.size() && display[i] != '@'; ++i) {
    if (display[i] >= '0' && display[i] <= '9') digits += display[i];
  }
  return digits.empty() ? -1 : std::stoi(digits);
}

TEST(Scan, EachRunReadsWhatTheLogsGainedSinceTheLastOne) {
  BbsFolder folder;
  configure(folder, "2");
  runTallix(folder, kPrepared);
  folder.write(logName(1), kMarkConnects + kMarkOpensDoor);
  folder.write(logName(2), kCarlConnects);

  RunResult first = runTallix(folder, kFirstScan);
  EXPECT_EQ(scanLines(first), (Lines{reading(1), storing(1), reading(2), storing(2)}));
  std::string state = folder.read("TALLIX.DAT");
  const std::size_t length1 = (kMarkConnects + kMarkOpensDoor).size();
  EXPECT_EQ(nodeFields(state, 1), readUpTo(length1, {{3, 1}}, {{1, 1}}, {{14, 2}}));
  EXPECT_EQ(nodeFields(state, 2), readUpTo(kCarlConnects.size(), {{1, 1}}, {{2, 1}}, {{9, 1}}));
  EXPECT_EQ(commonFields(state),
            (CommonFields{"Mon, 01-02-95", "Tue, 01-03-95", {1, 0, 0, 0, 0, 0}}));
  // The first connect line began the statistics at the start of its day.
  EXPECT_EQ(startOf(state), "01-02-199500:00:00");

  folder.append(logName(1), kJaneConnects + kJaneSignsOff);
  RunResult second = runTallix(folder, kSecondScan);
  EXPECT_EQ(scanLines(second), (Lines{reading(1), storing(1), reading(2), nothingNew(2)}));
  state = folder.read("TALLIX.DAT");
  const std::size_t grown = length1 + (kJaneConnects + kJaneSignsOff).size();
  EXPECT_EQ(nodeFields(state, 1),
            readUpTo(grown, {{3, 1}, {9, 1}}, {{1, 1}, {3, 1}}, {{14, 2}, {15, 2}}));
  EXPECT_EQ(nodeFields(state, 2), readUpTo(kCarlConnects.size(), {{1, 1}}, {{2, 1}}, {{9, 1}}));
  EXPECT_EQ(commonFields(state),
            (CommonFields{"Mon, 01-02-95", "Wed, 01-04-95", {1, 0, 0, 0, 0, 25}}));
  EXPECT_EQ(displayedTotalCalls(folder), 3);
}

TEST(Scan, AnUnchangedLogLeavesItsRecordAsItWas) {
  BbsFolder folder;
  configure(folder, "1");
  runTallix(folder, kPrepared);
  folder.write(logName(1), kMarkConnects + "14:06:00 unfinished li");
  runTallix(folder, kFirstScan);
  const std::string before = folder.read("TALLIX.DAT");

  RunResult run = runTallix(folder, kSecondScan);

  EXPECT_EQ(scanLines(run), (Lines{reading(1), nothingNew(1)}));
  EXPECT_EQ(folder.read("TALLIX.DAT").substr(132), before.substr(132));
  EXPECT_EQ(nodeFields(before, 1).readPosition,
            static_cast<std::int32_t>(kMarkConnects.size()) + 1);
}

TEST(Scan, AShorterLogIsANewLogReadFromItsFirstByte) {
  BbsFolder folder;
  configure(folder, "1");
  runTallix(folder, kPrepared);
  folder.write(logName(1), kMarkConnects + kMarkOpensDoor + kJaneConnects);
  runTallix(folder, kFirstScan);
  folder.write(logName(1), kCarlConnects);

  RunResult run = runTallix(folder, kSecondScan);

  // The history knows the log by its last bytes too, yet the size rule saw
  // it first: the console says what it says without the history.
  EXPECT_EQ(scanLines(run),
            (Lines{reading(1), "         *** Found NEW Activity Log for Node # 1", storing(1)}));
  EXPECT_EQ(nodeFields(folder.read("TALLIX.DAT"), 1),
            readUpTo(kCarlConnects.size(), {{1, 1}, {3, 1}, {9, 1}}, {{1, 1}, {2, 1}, {3, 1}},
                     {{9, 1}, {14, 2}, {15, 1}}));
}

TEST(Scan, EndOfFileMarksEndALogOnlyAtItsEnd) {
  BbsFolder folder;
  configure(folder, "1");
  runTallix(folder, kPrepared);
  // Marks at the end: the position stays on the first of them.
  folder.write(logName(1), kMarkConnects + "\x1a\x1a");
  runTallix(folder, kFirstScan);
  EXPECT_EQ(nodeFields(folder.read("TALLIX.DAT"), 1).readPosition,
            static_cast<std::int32_t>(kMarkConnects.size()) + 1);

  // Once the host writes on after them they are stray bytes, dropped like NUL,
  // and what follows is read: a stray mark never stops a node's statistics.
  folder.append(logName(1), kCarlConnects + "\x1a" + kJaneConnects);
  RunResult run = runTallix(folder, kSecondScan);

  EXPECT_EQ(scanLines(run), (Lines{reading(1), storing(1)}));
  const std::size_t length =
      kMarkConnects.size() + 2 + kCarlConnects.size() + 1 + kJaneConnects.size();
  NodeRecord expected = readUpTo(length, {{3, 1}, {1, 1}, {9, 1}}, {{1, 1}, {2, 1}, {3, 1}},
                                 {{14, 1}, {9, 1}, {15, 1}});
  EXPECT_EQ(nodeFields(folder.read("TALLIX.DAT"), 1), expected);
}

TEST(Scan, AMissingLogIsReportedAndTheOtherNodesAreScanned) {
  BbsFolder folder;
  configure(folder, "3");
  runTallix(folder, kPrepared);
  folder.write(logName(1), kMarkConnects);
  folder.write(logName(3), kCarlConnects);

  RunResult run = runTallix(folder, kFirstScan);

  EXPECT_EQ(scanLines(run),
            (Lines{reading(1), storing(1), reading(2), logNotFound(2), reading(3), storing(3)}));
  EXPECT_EQ(run.status, 0);
  // A node without calls yet has no log: nothing for cron to mail.
  EXPECT_EQ(run.errors, "");
  const std::string state = folder.read("TALLIX.DAT");
  EXPECT_EQ(nodeFields(state, 2), NodeRecord{});
  EXPECT_EQ(nodeFields(state, 3), readUpTo(kCarlConnects.size(), {{1, 1}}, {{2, 1}}, {{9, 1}}));
  EXPECT_EQ(displayedTotalCalls(folder), 2);
}

// A data directory that is there holds no log yet: from the run alone that
// is a new board, which cron must not hear of at every run; the screen says
// which logs are missing.
TEST(Scan, NoLogFoundInADataDirectoryThatIsThereIsSaidOnTheScreenAlone) {
  // The logs stand in the BBS folder, but TALLIX.CFG names another data directory.
  BbsFolder folder;
  folder.makeDirectory("data");
  folder.writeConfig("Scan BBS", "data/", "STATS.BBS", "2", "", "");
  runTallix(folder, kPrepared);
  folder.write(logName(1), kMarkConnects);
  folder.write(logName(2), kCarlConnects);

  RunResult run = runTallix(folder, kFirstScan);

  EXPECT_EQ(scanLines(run), (Lines{reading(1), logNotFound(1), reading(2), logNotFound(2)}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
}

TEST(Scan, ANodeOnTheCommandLineIsTheOnlyOneScanned) {
  BbsFolder folder;
  configure(folder, "3");
  runTallix(folder, kPrepared);
  for (int node = 1; node <= 3; ++node) folder.write(logName(node), kMarkConnects);
  runTallix(folder, kFirstScan);
  for (int node = 1; node <= 3; ++node) folder.append(logName(node), kCarlConnects);
  const std::string before = folder.read("TALLIX.DAT");

  RunResult run = runTallix(folder, kSecondScan, {"2"});

  EXPECT_EQ(scanLines(run), (Lines{reading(2), storing(2)}));
  const std::string state = folder.read("TALLIX.DAT");
  EXPECT_EQ(nodeFields(state, 1), nodeFields(before, 1));
  EXPECT_EQ(nodeFields(state, 3), nodeFields(before, 3));
  EXPECT_EQ(nodeFields(state, 2), readUpTo((kMarkConnects + kCarlConnects).size(), {{1, 1}, {3, 1}},
                                           {{1, 1}, {2, 1}}, {{9, 1}, {14, 1}}));
  // Every node's stored calls are shown, not only the scanned node's.
  EXPECT_EQ(displayedTotalCalls(folder), 4);
}

TEST(Scan, NodesAddedToTheConfigurationAreScannedFromTheirFirstLine) {
  BbsFolder folder;
  configure(folder, "1");
  runTallix(folder, kPrepared);
  for (int node = 1; node <= 3; ++node) folder.write(logName(node), kMarkConnects);
  runTallix(folder, kFirstScan);
  ASSERT_EQ(folder.read("TALLIX.DAT").size(), 2u * 132);

  configure(folder, "3");
  RunResult run = runTallix(folder, kSecondScan);

  EXPECT_EQ(scanLines(run),
            (Lines{reading(1), nothingNew(1), reading(2), storing(2), reading(3), storing(3)}));
  const std::string state = folder.read("TALLIX.DAT");
  EXPECT_EQ(state.size(), 4u * 132);
  for (int node = 1; node <= 3; ++node) {
    SCOPED_TRACE(node);
    EXPECT_EQ(nodeFields(state, node),
              readUpTo(kMarkConnects.size(), {{3, 1}}, {{1, 1}}, {{14, 1}}));
  }
  EXPECT_EQ(displayedTotalCalls(folder), 3);
}

// ---- A host writing while the program runs

/// What the host writer appends: whole lines, each ended by CR LF, with the
/// speed class and hour of line i following from i.
struct HostLog {
  static constexpr int kLines = 2000;
  static constexpr std::array<const char*, 4> kSpeeds{"2400", "14400", "28800", "115200"};
  static constexpr std::array<int, 4> kClasses{2, 4, 10, 12};

  static std::string line(int i) {
    char text[96];
    std::snprintf(text, sizeof text,
                  "%02d:%02d:00 Caller %d connected at %s bps on Fri, 01-06-95\r\n", i % 24, i % 60,
                  i, kSpeeds[i % 4]);
    return text;
  }
  static std::string all() {
    std::string log;
    for (int i = 0; i < kLines; ++i) log += line(i);
    return log;
  }
};

/// Appends `log` to `path` in chunks of random size, many of them cutting a
/// line, some of them between its CR and its LF, pausing between chunks.
void writeLikeTheHost(const std::string& path, const std::string& log) {
  std::mt19937 random(42);
  std::ofstream out(path, std::ios::binary | std::ios::app);
  for (std::size_t at = 0; at < log.size();) {
    std::size_t size = std::uniform_int_distribution<std::size_t>(1, 150)(random);
    if (random() % 5 == 0) {
      std::size_t cr = log.find('\r', at);
      if (cr != std::string::npos) size = cr + 1 - at;
    }
    size = std::min(size, log.size() - at);
    out.write(log.data() + at, static_cast<std::streamsize>(size));
    out.flush();
    at += size;
    ::usleep(std::uniform_int_distribution<unsigned>(0, 1500)(random));
  }
}

TEST(Scan, EveryLineTheHostWritesDuringTheRunsIsCountedOnce) {
  BbsFolder folder;
  configure(folder, "1");
  runTallix(folder, kPrepared);
  folder.write(logName(1), "");
  const std::string log = HostLog::all();

  pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    writeLikeTheHost(folder.pathOf(logName(1)), log);
    ::_exit(0);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int runs = 0;
  int status = 0;
  bool writing = true;
  while (writing && runs < 400 && std::chrono::steady_clock::now() < deadline) {
    RunResult run = runTallix(folder, kFirstScan);
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    ++runs;
    writing = ::waitpid(writer, &status, WNOHANG) == 0;
  }
  if (writing) {
    ::kill(writer, SIGKILL);
    ::waitpid(writer, &status, 0);
    FAIL() << "the writer did not finish within the runs' bounds";
  }
  ASSERT_TRUE(WIFEXITED(status));
  runTallix(folder, kSecondScan);
  ASSERT_EQ(folder.read(logName(1)), log);
  EXPECT_GT(runs, 3) << "too few runs met the writer";

  // The length is the one the last run that read anything saw when it opened
  // the log; lines the host wrote while that run read were read as well.
  const NodeRecord stored = nodeFields(folder.read("TALLIX.DAT"), 1);
  EXPECT_GT(stored.logLength, 0);
  EXPECT_LE(stored.logLength, static_cast<std::int32_t>(log.size()));
  NodeRecord expected;
  expected.logLength = stored.logLength;
  expected.readPosition = static_cast<std::int32_t>(log.size()) + 1;
  for (int i = 0; i < HostLog::kLines; ++i) {
    ++expected.speed[HostLog::kClasses[i % 4] - 1];
    ++expected.hour[i % 24];
  }
  expected.weekday[5] = HostLog::kLines;
  EXPECT_EQ(stored, expected);
  EXPECT_EQ(displayedTotalCalls(folder), HostLog::kLines);
}

}  // namespace

// Cron mails whatever a run writes to standard error: a board whose logs are
// still to come says nothing there; a data folder that is not there does, at
// the lock it keeps there.
TEST(Scan, MissingLogsReachStandardErrorOnlyWhenTheirFolderIsMissing) {
  const struct {
    const char* name;
    const char* dataDir;
    bool folderMade;
    std::vector<std::string> beforeTheRun;
    bool said;
  } cases[] = {
      {"a new board", "", true, {}, false},
      {"a new board with a data folder", "data/", true, {}, false},
      {"a board just reset", "", true, {"/RD"}, false},
      {"a wrong data folder", "nowhere/", false, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BbsFolder folder;
    folder.writeConfig("Scan BBS", c.dataDir, "STATS.BBS", "2", "", "");
    if (c.folderMade && std::string(c.dataDir) == "data/") folder.makeDirectory("data");
    runTallix(folder, kPrepared);
    if (!c.beforeTheRun.empty()) {
      folder.write(std::string(c.dataDir) + "ACTIVITY.1",
                   "09:00 Ann connected at 2400 bps on Mon, 12-21-26\r\n");
      runTallix(folder, kPrepared);
      runTallix(folder, kPrepared, c.beforeTheRun);
    }
    const RunResult run = runTallix(folder, kFirstScan);
    EXPECT_EQ(run.status, 0);
    if (c.said) {
      EXPECT_EQ(run.errors, "tallix: cannot open nowhere/TALLIX.LCK in " + folder.path() +
                                ": No such file or directory (error 76, step 23)\n");
    } else {
      EXPECT_NE(run.output.find("NOT FOUND!"), std::string::npos) << run.output;
      EXPECT_EQ(run.errors, "");
    }
  }
}

// A board moved in from DOS: a log a DOS program wrote as activity.1 is read
// as ACTIVITY.1, and goes with a reset as it was written; two that differ only
// in case are refused, naming both.
TEST(Scan, ALogWrittenInOtherLettersIsFoundAndTwoAreRefused) {
  {
    BbsFolder folder;
    configure(folder, "1");
    runTallix(folder, kPrepared);
    folder.write("activity.1", kMarkConnects);
    const RunResult run = runTallix(folder, kFirstScan);
    EXPECT_EQ(scanLines(run), (Lines{reading(1), trimmed(storingLog(1))}));
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(displayedTotalCalls(folder), 1);
    // A reset takes it as it was written; the next scan finds no log.
    runTallix(folder, kFirstScan, {"/RD"});
    EXPECT_FALSE(folder.exists("activity.1"));
  }
  {
    BbsFolder folder;
    configure(folder, "1");
    runTallix(folder, kPrepared);
    folder.write("activity.1", kMarkConnects);
    folder.write("Activity.1", kMarkConnects);
    const RunResult run = runTallix(folder, kFirstScan);
    EXPECT_EQ(run.errors, "tallix: cannot open ACTIVITY.1 in " + folder.path() +
                              ": Activity.1 and activity.1 differ from it only in case (error 75, "
                              "step 55)\n");
    // The node is passed over, as a log that cannot be opened is.
    EXPECT_EQ(displayedTotalCalls(folder), 0);
  }
}

// A TALLIX.CFG copied from DOS as it stood: its data folder is refused at its
// line, and no file of that literal name is made.
TEST(Scan, ADataFolderInDosFormIsRefusedAtItsLine) {
  BbsFolder folder;
  folder.writeConfig("Scan BBS", "C:\\BBS\\", "STATS.BBS", "1", "", "");
  const RunResult run = runTallix(folder, kPrepared);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors,
            "tallix: TALLIX.CFG line 3 names the data folder in DOS form (C:\\BBS\\); "
            "write it as this system names it, with / between folders and no drive "
            "letter (such as /bbs/ or data/) (error 64, step 13)\n");
  EXPECT_FALSE(folder.exists("C:\\BBS\\TALLIX.DAT"));
  EXPECT_FALSE(folder.exists("TALLIX.DAT"));
}
