// TALLIX.DB as the scan fills it: the days of the lines, each byte counted once
// across runs, resets, replaced and lost logs, and a history that cannot be
// kept costing nothing but itself.

#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/board_days_sums.h"
#include "support/console_lines.h"
#include "support/e2e.h"
#include "support/state_file_bytes.h"

namespace {

const std::string kPrepared = "2026-12-20 08:00:00";
const std::string kNow = "2026-12-23 10:00:00";
const std::string kLater = "2026-12-23 12:00:00";

/// Two calls on the 21st, one of them going on past midnight, and one on the
/// 22nd by its connect line.
const std::string kLog =
    "22:10 Ann connected at 14400 bps on Mon, 12-21-26\r\n"
    "22:11 * New user added\r\n"
    "22:30 Signed off. Time Logged: 20 with 1 calls today\r\n"
    "23:50 Bob connected at 2400 bps on Mon, 12-21-26\r\n"
    "23:58 Bob message left for Sysop\r\n"
    "00:05 * DOOR LORD opened\r\n"
    "00:20 Signed off. Time Logged: 30 with 1 calls today\r\n"
    "09:00 Cy connected at 28800 bps on Tue, 12-22-26\r\n"
    "09:10 FILE.ZIP UPLOADED in 120 seconds\r\n";

/// A folder of two nodes whose statistics were prepared before any log.
void prepare(const BbsFolder& folder) {
  folder.writeConfig("History BBS", "", "STATS.BBS", "2", "", "OLD/");
  folder.makeDirectory("OLD");
  runTallix(folder, kPrepared);
}

std::string query(const BbsFolder& folder, const std::string& sql) {
  return runCommand(folder, {"sqlite3", "TALLIX.DB", sql}).output;
}

std::string daysOf(const BbsFolder& folder) {
  return query(folder, "select * from days order by node, day");
}

std::string callsByDay(const BbsFolder& folder) {
  return query(folder,
               "select node, day, calls_2400 + calls_14400 + calls_28800, new_users, messages, "
               "doors, uploads, minutes_logged from days order by node, day");
}

/// The board's days of the folder's history are its nodes' days summed.
void expectBoardDaysSummed(const BbsFolder& folder) {
  PosixFileSystem files;
  Database database(files, folder.pathOf("TALLIX.DB"), DatabaseAccess::kReadOnly, 0);
  const CountsByDay board = boardDaysOf(database);
  EXPECT_FALSE(board.empty());
  EXPECT_EQ(board, nodeDaysSummed(database));
}

bool hasLine(const RunResult& run, const std::string& text) {
  for (const std::string& line : visibleLines(run.output)) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

const std::string kExpectedDays =
    "1|2026-12-21|2|1|1|0|0|20\n"
    "1|2026-12-22|1|0|0|1|1|30\n";

/// The lines of node 1's scan in a run of one node, but those of a history
/// that cannot be kept.
std::vector<std::string> nodeLines(const RunResult& run) {
  std::vector<std::string> lines;
  for (const std::string& line : visibleLinesAfter(run.output, "Scanning", "*** Writing File:")) {
    if (line.find("*** History not kept: ") == std::string::npos) lines.push_back(line);
  }
  return lines;
}

/// A log of other calls than kLog's, `length` bytes long (at least 60): a
/// connect line and one line of a door as long as it takes.
std::string otherLogOf(std::size_t length) {
  const std::string connect = "11:00 Dee connected at 9600 bps on Wed, 12-23-26\r\n";
  const std::string door = "11:05 * DOOR ";
  return connect + door + std::string(length - connect.size() - door.size() - 2, 'X') + "\r\n";
}

/// Sets node 1's read position in TALLIX.DAT, as another program might have
/// left it.
void setReadPosition(const BbsFolder& folder, std::int32_t position) {
  std::string state = folder.read("TALLIX.DAT");
  NodeRecord record = nodeIn(state, 1);
  record.readPosition = position;
  state.replace(kRecordLength, kRecordLength, nodeBytes(record));
  folder.write("TALLIX.DAT", state);
}

// TALLIX.DAT, its records, the display file and the console are what they are
// without the history, the board beside it where a folder at TALLIX.DB's name
// keeps any history from being read; but a log the history finds replaced
// where the size rule cannot says so, and TALLIX.DAT reads it from its start
// (the board without the history is shown it from its start by its position).
TEST(History, TallixDatSeesTheLogsAsWithoutTheHistory) {
  const std::string firstPart = kLog.substr(0, kLog.find("23:50"));
  // Inside Bob's connect line, past its stamp.
  const auto insideBobsCall = static_cast<std::int32_t>(kLog.find("connected at 2400"));
  const std::string reading = trimmed(readingLog(1));
  const std::string storing = trimmed(storingLog(1));
  const std::string nothingNew = trimmed(nothingNewInLog(1));
  const std::string wasReplaced = "         *** Log # 1 was replaced; read from its start";
  struct Case {
    const char* name;
    /// The log the first scan reads.
    std::string first;
    /// What the host, the sysop or another program did before the run.
    void (*between)(const BbsFolder&, bool withHistory, std::int32_t insideBobsCall);
    std::vector<std::string> lines;
    /// The history's calls by day after the run; empty: not looked at.
    std::string days;
  };
  const Case cases[] = {
      {"a shorter log",
       kLog,
       [](const BbsFolder& f, bool, std::int32_t) { f.write("ACTIVITY.1", otherLogOf(80)); },
       {reading, trimmed(foundNewLog(1)), storing},
       ""},
      {"a lost TALLIX.DB filled again",
       kLog,
       [](const BbsFolder& f, bool withHistory, std::int32_t) {
         if (withHistory) std::filesystem::remove(f.pathOf("TALLIX.DB"));
       },
       {reading, nothingNew},
       kExpectedDays},
      {"a history behind, TALLIX.DAT's position inside a line",
       firstPart,
       [](const BbsFolder& f, bool, std::int32_t inside) {
         f.write("ACTIVITY.1", kLog);
         setReadPosition(f, inside + 1);
       },
       {reading, storing},
       kExpectedDays},
      {"a lost TALLIX.DB, TALLIX.DAT's position inside a line",
       firstPart,
       [](const BbsFolder& f, bool withHistory, std::int32_t inside) {
         if (withHistory) std::filesystem::remove(f.pathOf("TALLIX.DB"));
         f.write("ACTIVITY.1", kLog);
         setReadPosition(f, inside + 1);
       },
       {reading, storing},
       kExpectedDays},
      {"a log replaced by one as long, nothing new yet",
       firstPart,
       [](const BbsFolder& f, bool, std::int32_t) {
         f.write("ACTIVITY.1", otherLogOf(kLog.find("23:50")));
       },
       {reading, nothingNew},
       ""},
      {"a log replaced by one as long, written on",
       firstPart,
       [](const BbsFolder& f, bool withHistory, std::int32_t) {
         f.write("ACTIVITY.1", otherLogOf(kLog.find("23:50")) + "12:00 * New user added\r\n");
         if (!withHistory) setReadPosition(f, 1);
       },
       {reading, wasReplaced, storing},
       ""},
      {"a log replaced by a longer one",
       firstPart,
       [](const BbsFolder& f, bool withHistory, std::int32_t) {
         f.write("ACTIVITY.1", otherLogOf(kLog.size()));
         if (!withHistory) setReadPosition(f, 1);
       },
       {reading, wasReplaced, storing},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BbsFolder withHistory, without;
    for (const BbsFolder* folder : {&withHistory, &without}) {
      folder->writeConfig("History BBS", "", "STATS.BBS", "1", "", "OLD/");
      if (folder == &without) folder->makeDirectory("TALLIX.DB");
      runTallix(*folder, kPrepared);
      folder->write("ACTIVITY.1", c.first);
      runTallix(*folder, kNow);
      c.between(*folder, folder == &withHistory, insideBobsCall);
    }
    const std::string before = withHistory.read("TALLIX.DAT");

    const RunResult run = runTallix(withHistory, kLater, {"1"});
    const RunResult alone = runTallix(without, kLater, {"1"});

    EXPECT_EQ(nodeLines(run), c.lines);
    std::vector<std::string> linesAlone = c.lines;
    std::erase(linesAlone, wasReplaced);
    EXPECT_EQ(nodeLines(alone), linesAlone);
    EXPECT_EQ(withHistory.read("TALLIX.DAT"), without.read("TALLIX.DAT"));
    EXPECT_EQ(withHistory.read("STATS.BBS"), without.read("STATS.BBS"));
    if (c.lines.back() == nothingNew) {
      // The node's record stays unwritten; the common totals are as they were.
      EXPECT_EQ(withHistory.read("TALLIX.DAT").substr(kRecordLength), before.substr(kRecordLength));
    }
    if (!c.days.empty()) {
      EXPECT_EQ(callsByDay(withHistory), c.days);
    }
  }
}

// TALLIX.DAT counts a line its position lies inside from that position on,
// as it reads a log without the history: Bob's call, but not its hour; the
// history, filled again, counts all of it.
TEST(History, ALineTallixDatStandsInsideCountsFromItsPosition) {
  BbsFolder folder;
  prepare(folder);
  folder.write("ACTIVITY.1", kLog.substr(0, kLog.find("23:50")));
  runTallix(folder, kNow);
  std::filesystem::remove(folder.pathOf("TALLIX.DB"));
  folder.write("ACTIVITY.1", kLog);
  setReadPosition(folder, static_cast<std::int32_t>(kLog.find("connected at 2400")) + 1);
  runTallix(folder, kLater);

  const NodeRecord record = nodeIn(folder.read("TALLIX.DAT"), 1);
  EXPECT_EQ(std::accumulate(record.speed.begin(), record.speed.end(), 0), 3);
  // Bob's message at 23:58; his call's line counts from its position on.
  EXPECT_EQ(record.hour[23], 1);
  EXPECT_EQ(callsByDay(folder), kExpectedDays);
}

TEST(History, DaysFollowConnectLinesAndMidnight) {
  BbsFolder folder;
  prepare(folder);
  folder.write("ACTIVITY.1", kLog);
  runTallix(folder, kNow);
  EXPECT_EQ(callsByDay(folder), kExpectedDays);
}

// A log read in several runs, each ending on an unfinished line, gets the
// same days as read in one.
TEST(History, ALogReadInPiecesGetsTheSameDays) {
  BbsFolder whole;
  prepare(whole);
  whole.write("ACTIVITY.1", kLog);
  runTallix(whole, kNow);
  runTallix(whole, kLater);
  const std::vector<std::size_t> cuts[] = {
      {kLog.find("00:05") + 3},                           // past midnight, mid-line
      {kLog.find("23:50") + 10, kLog.find("09:00") + 1},  // inside two calls
      {kLog.find("Signed off"), kLog.find("09:10")},      // before a connect line
  };
  for (const std::vector<std::size_t>& at : cuts) {
    BbsFolder pieces;
    prepare(pieces);
    std::size_t written = 0;
    std::string log;
    for (std::size_t cut : at) {
      log += kLog.substr(written, cut - written);
      written = cut;
      pieces.write("ACTIVITY.1", log);
      runTallix(pieces, kNow);
    }
    pieces.write("ACTIVITY.1", kLog);
    runTallix(pieces, kLater);
    EXPECT_EQ(daysOf(pieces), daysOf(whole)) << at.front();
    EXPECT_EQ(pieces.read("TALLIX.DAT"), whole.read("TALLIX.DAT")) << at.front();
  }
}

// What a history that is lost, cannot be written, or is not a database costs,
// and what the next run makes of it: the history one undisturbed run keeps.
TEST(History, ALostOrFailingHistoryIsFilledAgain) {
  BbsFolder reference;
  prepare(reference);
  reference.write("ACTIVITY.1", kLog);
  reference.write("ACTIVITY.2", kLog);
  runTallix(reference, kNow);

  struct Case {
    const char* name;
    void (*spoil)(const BbsFolder&);
    const char* statusLine;
  };
  const Case cases[] = {
      {"deleted", [](const BbsFolder& f) { std::filesystem::remove(f.path() + "/TALLIX.DB"); },
       nullptr},
      {"not a database", [](const BbsFolder& f) { f.write("TALLIX.DB", std::string(4096, 'x')); },
       "*** TALLIX.DB was not valid; kept as TALLIX.DB.invalid"},
      {"cannot be opened",
       [](const BbsFolder& f) {
         std::filesystem::remove(f.path() + "/TALLIX.DB");
         f.makeDirectory("TALLIX.DB");
       },
       "*** History not kept: "},
  };
  for (const Case& c : cases) {
    BbsFolder folder;
    prepare(folder);
    folder.write("ACTIVITY.1", kLog);
    folder.write("ACTIVITY.2", kLog.substr(0, kLog.find("23:50")));
    runTallix(folder, kNow);
    c.spoil(folder);
    folder.write("ACTIVITY.2", kLog);
    const RunResult run = runTallix(folder, kNow);
    EXPECT_EQ(run.status, 0) << c.name;
    if (c.statusLine != nullptr) {
      EXPECT_TRUE(hasLine(run, c.statusLine)) << c.name;
    }
    // Node 1 had nothing new when the history was found not valid at node 2.
    EXPECT_EQ(hasLine(run, "*** Reading the logs before it again for the history"),
              std::string(c.name) == "not a database")
        << c.name;
    // The history reads them on its own, with no word of each node.
    if (std::string(c.name) == "not a database") {
      EXPECT_EQ(visibleLinesAfter(run.output, "*** Reading the logs before it again",
                                  "*** Writing File:"),
                std::vector<std::string>{});
    }
    EXPECT_EQ(std::filesystem::exists(folder.path() + "/TALLIX.DB.behind"),
              std::string(c.name) == "cannot be opened")
        << c.name;
    EXPECT_EQ(folder.read("TALLIX.DAT"), reference.read("TALLIX.DAT")) << c.name;
    EXPECT_EQ(folder.read("STATS.BBS"), reference.read("STATS.BBS")) << c.name;
    if (std::filesystem::is_directory(folder.path() + "/TALLIX.DB")) {
      std::filesystem::remove(folder.path() + "/TALLIX.DB");
      runTallix(folder, kNow);
    }
    EXPECT_EQ(daysOf(folder), daysOf(reference)) << c.name;
    expectBoardDaysSummed(folder);
    // A history not kept is marked behind until a run has caught it up.
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/TALLIX.DB.behind")) << c.name;
  }
}

// Resets of TALLIX.DAT leave the history's days; a log renamed away is
// followed from its successor's first byte with no word of a replaced log.
TEST(History, ResetsLeaveTheHistory) {
  for (const std::string reset : {"/re", "/rb", "/rd"}) {
    BbsFolder folder;
    prepare(folder);
    folder.write("ACTIVITY.1", kLog);
    runTallix(folder, kNow);
    const std::string before = daysOf(folder);
    const RunResult resetRun = runTallix(folder, kNow, {reset});
    EXPECT_EQ(daysOf(folder), before) << reset;
    const std::string next = "11:00 Dee connected at 2400 bps on Wed, 12-23-26\r\n";
    if (reset != "/re") folder.write("ACTIVITY.1", next);
    const RunResult run = runTallix(folder, kLater);
    EXPECT_FALSE(hasLine(run, "was replaced")) << reset;
    const std::string expected =
        reset == "/re" ? kExpectedDays : kExpectedDays + "1|2026-12-23|1|0|0|0|0|0\n";
    EXPECT_EQ(callsByDay(folder), expected) << reset;
    EXPECT_EQ(query(folder, "select count(*) from events where kind = 'reset'"), "1\n") << reset;
    expectBoardDaysSummed(folder);
  }
}

// A log replaced by a longer one is read again from its first byte by both
// stores; the history keeps the old log's days.
TEST(History, AReplacedLongerLogIsReadFromItsStart) {
  BbsFolder folder;
  prepare(folder);
  const std::string first = "08:00 Eve connected at 2400 bps on Sun, 12-20-26\r\n";
  folder.write("ACTIVITY.2", first);
  runTallix(folder, kNow);
  folder.write("ACTIVITY.2", kLog);
  const RunResult run = runTallix(folder, kLater);
  EXPECT_TRUE(hasLine(run, "*** Log # 2 was replaced; read from its start"));
  EXPECT_EQ(callsByDay(folder),
            "2|2026-12-20|1|0|0|0|0|0\n2|2026-12-21|2|1|1|0|0|20\n2|2026-12-22|1|0|0|1|1|30\n");
  EXPECT_EQ(query(folder, "select node from events where kind = 'replaced log'"), "2\n");
  expectBoardDaysSummed(folder);
}

}  // namespace

// A TALLIX.DAT behind the history, as a run cut off between the two stores
// leaves it or as a backup restored gives it, is caught up alone: the lines
// the history has count again in TALLIX.DAT only.
TEST(History, ATallixDatBehindTheHistoryIsCaughtUpAlone) {
  const std::string firstPart = kLog.substr(0, kLog.find("23:50"));
  BbsFolder reference;
  prepare(reference);
  reference.write("ACTIVITY.1", firstPart);
  runTallix(reference, kNow);
  reference.write("ACTIVITY.1", kLog);
  runTallix(reference, kLater);

  BbsFolder folder;
  prepare(folder);
  folder.write("ACTIVITY.1", firstPart);
  runTallix(folder, kNow);
  const std::string behind = folder.read("TALLIX.DAT");
  folder.write("ACTIVITY.1", kLog);
  runTallix(folder, kLater);
  folder.write("TALLIX.DAT", behind);
  runTallix(folder, kLater);

  EXPECT_EQ(folder.read("TALLIX.DAT"), reference.read("TALLIX.DAT"));
  EXPECT_EQ(callsByDay(folder), kExpectedDays);
  EXPECT_EQ(daysOf(folder), daysOf(reference));
}

namespace {

/// Lines the host wrote on the 23rd, after the logs' last scan.
const std::string kCallOnThe23rd = "10:30 Fay connected at 2400 bps on Wed, 12-23-26\r\n";
const std::string kNewLog = "11:00 Dee connected at 2400 bps on Wed, 12-23-26\r\n";

/// Both nodes' logs scanned up to Bob's call, then written to their end.
void linesSinceTheLastScan(const BbsFolder& folder) {
  prepare(folder);
  const std::string firstPart = kLog.substr(0, kLog.find("23:50"));
  folder.write("ACTIVITY.1", firstPart);
  folder.write("ACTIVITY.2", firstPart);
  runTallix(folder, kNow);
  folder.write("ACTIVITY.1", kLog);
  folder.write("ACTIVITY.2", kLog);
}

/// The same, and then a scan that could not keep the history: TALLIX.DAT has
/// read both logs to their end, the history only up to Bob's call, and
/// TALLIX.DB.behind says so.
void aHistoryBehind(const BbsFolder& folder) {
  linesSinceTheLastScan(folder);
  const std::string before = folder.read("TALLIX.DB");
  runTallix(folder, kNow);
  folder.write("TALLIX.DB", before);
  folder.write("TALLIX.DB.behind", "");
}

std::vector<std::string> afterStartLine(const RunResult& run) {
  return visibleLinesAfter(run.output, "TALLIX Started on ");
}

const std::vector<std::string> kRenamingBoth = {"         Renaming ACTIVITY.1 to OLD/ABAK1223.1",
                                                "         Renaming ACTIVITY.2 to OLD/ABAK1223.2"};
const std::vector<std::string> kDeletingBoth = {"         Deleting ACTIVITY.1",
                                                "         Deleting ACTIVITY.2"};

/// The nodes' whole logs, by day, and node 1's new log.
const std::string kNode1Whole = "1|2026-12-21|2|1|1|0|0|20\n1|2026-12-22|1|0|0|1|1|30\n";
const std::string kNode2Whole = "2|2026-12-21|2|1|1|0|0|20\n2|2026-12-22|1|0|0|1|1|30\n";
const std::string kNode1New = "1|2026-12-23|1|0|0|0|0|0\n";
const std::string kBothLogs = kNode1Whole + kNode2Whole;
const std::string kBothLogsAndTheNewOne = kNode1Whole + kNode1New + kNode2Whole;

void aHistoryDeleted(const BbsFolder& folder) {
  linesSinceTheLastScan(folder);
  std::filesystem::remove(folder.pathOf("TALLIX.DB"));
}

void aBackupFolderMissing(const BbsFolder& folder) {
  linesSinceTheLastScan(folder);
  folder.writeConfig("History BBS", "", "STATS.BBS", "2", "", "NOWHERE/");
}

/// Both logs up to Bob's call, as a history behind has them; node 1's alone.
const std::string kNode1UpToBob = "1|2026-12-21|1|1|0|0|0|20\n";
const std::string kBothUpToBob = kNode1UpToBob + "2|2026-12-21|1|1|0|0|0|20\n";
/// Both whole logs, node 1's new one, and node 2's calls written while the
/// reset was stopped.
const std::string kFinished = kBothLogsAndTheNewOne + "2|2026-12-23|2|0|0|0|0|0\n";

/// An /RB that renamed node 1's log and was refused node 2's (its backup
/// name taken), while the host goes on writing: a call on node 2 before a run
/// that is refused again, one after it, and a new log on node 1. Then the
/// backup in the way is moved.
void aBackupStoppedAtNode2(const BbsFolder& folder) {
  linesSinceTheLastScan(folder);
  folder.write("OLD/ABAK1223.2", "an earlier backup\r\n");
  runTallix(folder, kNow, {"/RB"});
  folder.append("ACTIVITY.2", kCallOnThe23rd);
  folder.write("ACTIVITY.1", kNewLog);
  runTallix(folder, kNow);
  folder.append("ACTIVITY.2", kCallOnThe23rd);
  std::filesystem::rename(folder.pathOf("OLD/ABAK1223.2"), folder.pathOf("OLD/EARLIER.2"));
}

void aNewLogOnNode1(const BbsFolder& folder) { folder.write("ACTIVITY.1", kNewLog); }
void aCallOnNode1(const BbsFolder& folder) { folder.append("ACTIVITY.1", kNewLog); }
void nothingWritten(const BbsFolder&) {}

}  // namespace

// A reset keeps in the history every line the logs held, whenever the history
// last read them, and the scan after it reads the host's new logs from their
// first byte: no line lost, none counted twice, no log taken for replaced. A
// run of one node catches the history up for that node only, and the mark of
// a history behind stays until a run has caught up every node.
TEST(History, ResetsAndRunsOfOneNodeLoseNoLine) {
  struct Case {
    const char* name;
    void (*setUp)(const BbsFolder&);
    std::vector<std::string> arguments;
    /// The lines after the start line; not compared when empty.
    std::vector<std::string> screen;
    bool behindAfterTheRun;
    /// The history's days after the run.
    std::string daysAfterTheRun;
    /// What the host writes before the scan after the run.
    void (*then)(const BbsFolder&);
    /// The history's days once that scan is done.
    std::string days;
    int resets;
  };
  // clang-format off
  const Case cases[] = {
      {"/RB after lines written since the last scan", linesSinceTheLastScan, {"/RB"},
       kRenamingBoth, false, kBothLogs, aNewLogOnNode1, kBothLogsAndTheNewOne, 1},
      {"/RD after lines written since the last scan", linesSinceTheLastScan, {"/RD"},
       kDeletingBoth, false, kBothLogs, aNewLogOnNode1, kBothLogsAndTheNewOne, 1},
      {"/RB with a history behind", aHistoryBehind, {"/RB"},
       kRenamingBoth, false, kBothLogs, aNewLogOnNode1, kBothLogsAndTheNewOne, 1},
      {"/RD with a history behind", aHistoryBehind, {"/RD"},
       kDeletingBoth, false, kBothLogs, aNewLogOnNode1, kBothLogsAndTheNewOne, 1},
      // A history deleted is begun again from the logs before they go.
      {"/RB with no history", aHistoryDeleted, {"/RB"},
       kRenamingBoth, false, kBothLogs, aNewLogOnNode1, kBothLogsAndTheNewOne, 1},
      // The logs stay, and so do the history's marks of them: the scan after
      // it catches the history up as it reads them again for TALLIX.DAT.
      {"/RE with a history behind", aHistoryBehind, {"/RE"},
       {}, true, kBothUpToBob, aCallOnNode1, kBothLogsAndTheNewOne, 1},
      {"a run of node 2 with a history behind", aHistoryBehind, {"2"},
       {}, true, kNode1UpToBob + kNode2Whole, nothingWritten, kBothLogs, 0},
      // Nothing was changed: the history has read what it read, and the scan
      // after it counts those lines into TALLIX.DAT alone.
      {"/RB stopped before its first rename", aBackupFolderMissing, {"/RB"},
       {}, false, kBothLogs, aCallOnNode1, kBothLogsAndTheNewOne, 0},
      // The run that finishes it reads on from the history's marks: node 2's
      // log up to its rename, none of node 1's new log, which the scan then
      // reads from its first byte.
      {"/RB finished by a later run", aBackupStoppedAtNode2, {},
       {}, false, kFinished, nothingWritten, kFinished, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BbsFolder folder;
    c.setUp(folder);
    const RunResult run = runTallix(folder, kNow, c.arguments);
    EXPECT_EQ(run.status, 0);
    if (!c.screen.empty()) {
      EXPECT_EQ(afterStartLine(run), c.screen);
    }
    EXPECT_EQ(folder.exists("TALLIX.DB.behind"), c.behindAfterTheRun);
    EXPECT_EQ(callsByDay(folder), c.daysAfterTheRun);
    expectBoardDaysSummed(folder);

    c.then(folder);
    const RunResult next = runTallix(folder, kLater);
    EXPECT_FALSE(hasLine(next, "was replaced")) << next.output;
    EXPECT_EQ(callsByDay(folder), c.days);
    expectBoardDaysSummed(folder);
    EXPECT_FALSE(folder.exists("TALLIX.DB.behind"));
    EXPECT_EQ(query(folder, "select count(*) from events where kind = 'reset'"),
              std::to_string(c.resets) + "\n");
  }
}
