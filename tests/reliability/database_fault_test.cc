// Every database operation of a scan and of each reset, failing in turn (the
// first open, the second, …, the first write, … until a run meets no failure)
// with the error a failing disk gives: the run says the history was not kept,
// TALLIX.DAT and the display file are what a run without the history leaves,
// and one complete run after it leaves the history and TALLIX.DAT what the
// same runs undisturbed leave. The runs are the real ones, in-process, on the
// real files of a temporary folder, through a VFS that fails on command.

#include <sqlite3.h>

#include <array>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <numeric>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/platform.h"
#include "run/run.h"
#include "support/failing_vfs.h"
#include "support/fake_clock.h"
#include "support/memory_console.h"
#include "support/state_file_bytes.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kConfig = "Fault BBS\r\nsysop\r\ndata/\r\nSTATS.BBS\r\n3\r\nCN1\r\nbak/\r\n";
constexpr int kNodes = 3;

std::string logName(int node) { return "data/ACTIVITY." + std::to_string(node); }

/// `sessions` calls on node `node`, the first on day `firstDay` of January
/// 1995, one an hour from `firstHour` on, past midnight now and then.
std::string sessionsOf(int node, int firstDay, int firstHour, int sessions) {
  std::string log;
  for (int i = 0; i < sessions; ++i) {
    const int hour = (firstHour + i * 5) % 24;
    const std::string hh = (hour < 10 ? "0" : "") + std::to_string(hour);
    const int day = firstDay + (firstHour + i * 5) / 24;
    const std::string dd = (day < 10 ? "0" : "") + std::to_string(day);
    const char* speed = i % 3 == 0 ? "2400" : i % 3 == 1 ? "14400" : "28800";
    if (i % 4 == 0) {
      log += hh + ":0" + std::to_string(node) + " Caller connected at " + speed +
             " bps on Mon, 01-" + dd + "-95\r\n";
    } else {
      // A call whose day follows from the stamps alone: no date in its field.
      log += hh + ":0" + std::to_string(node) + " Caller connected at " + speed +
             " bps on Mon, no date here\r\n";
    }
    log += hh + ":30 * DOOR LORD opened\r\n";
    log += hh + ":40 Signed off. Time Logged: " + std::to_string(10 + i % 7) +
           " with 1 calls today\r\n";
  }
  return log;
}

/// The screen's rows, one text.
std::string screenOf(const MemoryConsole& console) {
  std::string screen;
  for (const std::string& row : console.trimmedRows()) screen += row + "\n";
  return screen;
}

/// Runs TALLIX in-process in `folder`, on its real files, and gives the screen.
std::string runIn(const TempFolder& folder, const std::string& commandTail) {
  const fs::path previous = fs::current_path();
  fs::current_path(folder.path());
  MemoryConsole console(false);
  FakeClock clock;
  clock.date = "03-16-1995";
  PosixFileSystem files;
  Platform platform{console, clock, files};
  runTallix(commandTail, platform);
  fs::current_path(previous);
  return screenOf(console);
}

void copyFolder(const TempFolder& from, const TempFolder& to) {
  fs::copy(from.path(), to.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

/// The rows of a query of TALLIX.DB, columns joined by "|"; "unloadable: " and
/// SQLite's reason when it cannot read it. Read with no failure armed.
std::string queryOf(const TempFolder& folder, const std::string& sql) {
  sqlite3* database = nullptr;
  std::string rows;
  sqlite3_stmt* statement = nullptr;
  int result = sqlite3_open_v2(folder.pathOf("data/TALLIX.DB").c_str(), &database,
                               SQLITE_OPEN_READONLY, nullptr);
  if (result == SQLITE_OK)
    result = sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr);
  while (result == SQLITE_OK && (result = sqlite3_step(statement)) == SQLITE_ROW) {
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      const unsigned char* text = sqlite3_column_text(statement, column);
      rows +=
          (column > 0 ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "-");
    }
    rows += "\n";
    result = SQLITE_OK;
  }
  if (result != SQLITE_DONE) rows = std::string("unloadable: ") + sqlite3_errmsg(database);
  sqlite3_finalize(statement);
  sqlite3_close(database);
  return rows;
}

/// The text that follows `at` on its row, or, when the row ends there, the
/// next row that is not a status line of its own.
std::string reasonAfter(const std::string& screen, std::size_t at) {
  std::size_t end = screen.find('\n', at);
  std::string rest = screen.substr(at, end - at);
  if (rest.find_first_not_of(' ') != std::string::npos) return rest;
  const std::size_t next = screen.find('\n', end + 1);
  rest = screen.substr(end + 1, next - end - 1);
  return rest.starts_with("    ") ? "" : rest;
}

/// What the history holds of the logs: every day's counts and every log's mark.
struct History {
  std::string days;
  std::string logs;
  std::int64_t calls = 0;
  bool loadable = true;
  bool operator==(const History& other) const { return days == other.days && logs == other.logs; }
};

History historyIn(const TempFolder& folder) {
  History history;
  // Every column of a row as one text, so that any count that differs shows.
  history.days = queryOf(folder, "SELECT * FROM days ORDER BY node, day");
  history.logs = queryOf(folder,
                         "SELECT node, read_position, hex(fingerprint), day, last_stamp FROM logs "
                         "ORDER BY node");
  const std::string integrity = queryOf(folder, "PRAGMA integrity_check");
  history.loadable = integrity == "ok\n";
  const std::string calls = queryOf(
      folder,
      "SELECT ifnull(sum(calls_300_1200 + calls_2400 + calls_14400 + calls_28800), 0) FROM days");
  // A history with no days table yet (an empty file) holds no calls.
  std::from_chars(calls.data(), calls.data() + calls.size(), history.calls);
  return history;
}

/// Every call TALLIX.DAT's node records hold.
int callsInStateFile(const std::string& file) {
  int calls = 0;
  for (int node = 1; node <= kNodes; ++node) {
    const NodeRecord record = nodeIn(file, node);
    calls = std::accumulate(record.speed.begin(), record.speed.end(), calls);
  }
  return calls;
}

/// A BBS of three nodes whose history and TALLIX.DAT a first scan filled.
const TempFolder& scannedBbs() {
  struct Scanned {
    TempFolder folder;
    Scanned() {
      folder.makeDirectory("data");
      folder.makeDirectory("bak");
      folder.write("TALLIX.CFG", kConfig);
      runIn(folder, "");  // prepares TALLIX.DAT
      for (int node = 1; node <= kNodes; ++node) {
        folder.write(logName(node), sessionsOf(node, 2, 8 + node, 12));
      }
      runIn(folder, "");
    }
  };
  static const Scanned bbs;
  return bbs.folder;
}

/// What the host did before the run under test.
void newLinesOnTwoNodesAndALogReplaced(const TempFolder& folder) {
  folder.append(logName(1), sessionsOf(1, 5, 9, 5));
  folder.append(logName(2), sessionsOf(2, 5, 20, 7));
  // Another tool put a longer log of its own in the old one's place.
  folder.write(logName(3), sessionsOf(3, 4, 2, 20));
}

void historyLostToo(const TempFolder& folder) {
  newLinesOnTwoNodesAndALogReplaced(folder);
  fs::remove(folder.pathOf("data/TALLIX.DB"));
}

void nothingChanged(const TempFolder&) {}

/// After the run under test, the host goes on: new lines on every node, in a
/// new log where a reset took the old one away.
void hostGoesOn(const TempFolder& folder) {
  for (int node = 1; node <= kNodes; ++node) {
    folder.append(logName(node), sessionsOf(node, 9, 1 + node, 4));
  }
}

struct Scenario {
  const char* name;
  std::string commandTail;
  void (*before)(const TempFolder&);
};

/// A kind of call and the error a failing disk gives for it.
struct Fault {
  VfsCall call;
  int error;
  const char* errorName;
  /// SQLite tries again, up to the run's wait, rather than give up.
  bool waitedFor = false;
};

const Scenario kScenarios[] = {
    {"Scan", "", newLinesOnTwoNodesAndALogReplaced}, {"ScanOfALostHistory", "", historyLostToo},
    {"ExternalReset", "/RE", nothingChanged},        {"ResetWithBackup", "/RB", nothingChanged},
    {"ResetWithDeletion", "/RD", nothingChanged},
};

// No truncate: a run's rollback journal is deleted, and TALLIX.DB only grows.
const Fault kFaults[] = {
    {VfsCall::kOpen, SQLITE_CANTOPEN, "CANTOPEN"},
    {VfsCall::kRead, SQLITE_IOERR_READ, "IOERR_READ"},
    {VfsCall::kWrite, SQLITE_FULL, "FULL"},
    {VfsCall::kWrite, SQLITE_IOERR_WRITE, "IOERR_WRITE"},
    {VfsCall::kSync, SQLITE_IOERR_FSYNC, "IOERR_FSYNC"},
    {VfsCall::kDelete, SQLITE_IOERR_DELETE, "IOERR_DELETE"},
    {VfsCall::kFileSize, SQLITE_IOERR_FSTAT, "IOERR_FSTAT"},
    {VfsCall::kLock, SQLITE_IOERR_LOCK, "IOERR_LOCK"},
    // Another process, a reader, holds the database a moment: waited for.
    {VfsCall::kLock, SQLITE_BUSY, "BUSY", true},
    {VfsCall::kAccess, SQLITE_IOERR_ACCESS, "IOERR_ACCESS"},
};

/// What a sequence of runs leaves.
struct Outcome {
  History history;
  std::string stateFile;
  std::string displayFile;
};

Outcome outcomeIn(const TempFolder& folder) {
  return {historyIn(folder), folder.read("data/TALLIX.DAT"), folder.read("STATS.BBS")};
}

/// What one scenario's run leaves undisturbed, and with the history failing
/// from its first open; what the run after it leaves when the host wrote
/// nothing in between, and what the run after that leaves once the host went
/// on: each undisturbed.
struct References {
  Outcome undisturbed;
  Outcome withoutHistory;
  Outcome nothingNew;
  Outcome hostWentOn;
};

void prepareRun(const Scenario& scenario, const TempFolder& folder) {
  copyFolder(scannedBbs(), folder);
  scenario.before(folder);
}

References referencesOf(const Scenario& scenario) {
  References references;
  TempFolder undisturbed;
  prepareRun(scenario, undisturbed);
  runIn(undisturbed, scenario.commandTail);
  references.undisturbed = outcomeIn(undisturbed);
  runIn(undisturbed, "");
  references.nothingNew = outcomeIn(undisturbed);
  hostGoesOn(undisturbed);
  runIn(undisturbed, "");
  references.hostWentOn = outcomeIn(undisturbed);

  // A history that cannot be opened at all: what the run leaves without it.
  TempFolder without;
  prepareRun(scenario, without);
  fs::remove(without.pathOf("data/TALLIX.DB"));
  without.makeDirectory("data/TALLIX.DB");
  runIn(without, scenario.commandTail);
  references.withoutHistory = outcomeIn(without);
  return references;
}

/// How a store came out of a trial, against the undisturbed runs.
enum class Kept { kEqual, kLost, kDoubled, kOtherwise, kUnloadable };

Kept historyKept(const Outcome& got, const Outcome& expected, const std::string& screen) {
  if (!got.history.loadable || screen.find("TALLIX.DB was not valid") != std::string::npos) {
    return Kept::kUnloadable;
  }
  if (got.history.calls < expected.history.calls) return Kept::kLost;
  if (got.history.calls > expected.history.calls) return Kept::kDoubled;
  return got.history == expected.history ? Kept::kEqual : Kept::kOtherwise;
}

Kept stateFileKept(const Outcome& got, const Outcome& expected, const std::string& screen) {
  if (screen.find("TALLIX.DAT was not valid") != std::string::npos) return Kept::kUnloadable;
  const int calls = callsInStateFile(got.stateFile);
  const int expectedCalls = callsInStateFile(expected.stateFile);
  if (calls < expectedCalls) return Kept::kLost;
  if (calls > expectedCalls) return Kept::kDoubled;
  return got.stateFile == expected.stateFile ? Kept::kEqual : Kept::kOtherwise;
}

/// The trials of one table row, and how each store came out of them.
struct Figures {
  int trials = 0;
  /// Failures SQLite got over by itself (a lock it took on its next try),
  /// with no status line.
  int notReported = 0;
  /// A log replaced while the history could not be asked: TALLIX.DAT
  /// followed the size rule, as with no history at all.
  int sizeRuleTrials = 0;
  /// The run after the failing one, with nothing new in the logs, left the
  /// marks of the logs a reset took where they were: they wait for the logs
  /// the host begins.
  int marksWaitingForNewLogs = 0;
  std::array<int, 5> history{};
  std::array<int, 5> stateFile{};
};

void PrintTo(const Figures& figures, std::ostream* out) {
  const auto kept = [&](const std::array<int, 5>& counts) {
    *out << "lost " << counts[1] << ", doubled " << counts[2] << ", otherwise " << counts[3]
         << ", unloadable " << counts[4];
  };
  *out << "trials " << figures.trials << ", got over by SQLite " << figures.notReported
       << ", replaced log read by the size rule " << figures.sizeRuleTrials
       << ", marks of taken logs waiting for new logs " << figures.marksWaitingForNewLogs
       << "; history: ";
  kept(figures.history);
  *out << "; TALLIX.DAT: ";
  kept(figures.stateFile);
}

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }
void PrintTo(const Fault& fault, std::ostream* out) {
  *out << vfsCallName(fault.call) << " " << fault.errorName;
}

class DatabaseFaults : public ::testing::TestWithParam<std::tuple<Scenario, Fault>> {
 protected:
  static void SetUpTestSuite() { installFailingVfs(); }
};

TEST_P(DatabaseFaults, CostOnlyTheHistoryAndTheNextRunsCatchItUp) {
  const auto& [scenario, fault] = GetParam();
  const References references = referencesOf(scenario);
  Figures figures;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE("the " + vfsCallName(fault.call) + " call #" + std::to_string(nth) +
                 " failing with " + fault.errorName);
    TempFolder folder;
    prepareRun(scenario, folder);
    failNthVfsCall(fault.call, nth, fault.error);
    const std::string screen = runIn(folder, scenario.commandTail);
    if (!disarmVfsFailure()) break;
    ++figures.trials;

    // The status line and SQLite's reason, which may go on in the next row.
    constexpr std::string_view kNotKept = "*** History not kept:";
    const std::size_t reported = screen.find(kNotKept);
    if (reported == std::string::npos) {
      ++figures.notReported;
      EXPECT_TRUE(historyIn(folder) == references.undisturbed.history)
          << "a failure SQLite got over lost the history\n"
          << screen;
    } else {
      EXPECT_FALSE(reasonAfter(screen, reported + kNotKept.size()).empty()) << "no reason given\n"
                                                                            << screen;
    }
    EXPECT_EQ(screen.find("Error #"), std::string::npos) << screen;
    // The nodes scanned before the history failed went as with it, the others
    // as without it: only a replaced log tells the two apart.
    const Outcome failed = outcomeIn(folder);
    EXPECT_TRUE(failed.stateFile == references.undisturbed.stateFile ||
                failed.stateFile == references.withoutHistory.stateFile)
        << "TALLIX.DAT is neither as with the history nor as without it\n"
        << screen;
    EXPECT_TRUE(failed.displayFile == references.undisturbed.displayFile ||
                failed.displayFile == references.withoutHistory.displayFile)
        << "the display file is neither as with the history nor as without it\n"
        << screen;
    // Without the history's fingerprint a replaced longer log is read from
    // TALLIX.DAT's old position: what it counted there cannot be taken back.
    const bool sizeRule = failed.stateFile != references.undisturbed.stateFile;
    figures.sizeRuleTrials += sizeRule;

    // The failing run marked the history behind: the next run catches it up
    // from its own positions, nothing new in the logs or not. Only the marks
    // of logs a reset took wait for the logs the host begins, where the
    // history's last bytes tell a new log from the old.
    const std::string quietScreen = runIn(folder, "");
    const Outcome quiet = outcomeIn(folder);
    EXPECT_EQ(quiet.history.days, references.nothingNew.history.days) << quietScreen;
    const bool logsTaken = scenario.commandTail == "/RB" || scenario.commandTail == "/RD";
    EXPECT_TRUE(logsTaken || quiet.history == references.nothingNew.history) << quietScreen;
    figures.marksWaitingForNewLogs += !(quiet.history == references.nothingNew.history);
    EXPECT_TRUE(sizeRule || quiet.stateFile == references.nothingNew.stateFile) << quietScreen;

    hostGoesOn(folder);
    const std::string nextScreen = runIn(folder, "");
    const Outcome next = outcomeIn(folder);
    const Kept history = historyKept(next, references.hostWentOn, nextScreen);
    const Kept stateFile = stateFileKept(next, references.hostWentOn, nextScreen);
    ++figures.history[static_cast<std::size_t>(history)];
    ++figures.stateFile[static_cast<std::size_t>(stateFile)];
    EXPECT_EQ(history, Kept::kEqual)
        << "the history differs from the undisturbed runs'\n"
        << next.history.days << "---\n"
        << references.hostWentOn.history.days << screen << quietScreen << nextScreen;
    EXPECT_TRUE(sizeRule || stateFile == Kept::kEqual)
        << "TALLIX.DAT differs from the undisturbed runs'\n"
        << screen << quietScreen << nextScreen;
    EXPECT_FALSE(fs::exists(folder.pathOf("data/TALLIX.DB.behind")))
        << "the mark outlived the catch-up";
  }
  EXPECT_GT(figures.trials, 0);
  EXPECT_EQ(figures.notReported, fault.waitedFor ? figures.trials : 0);
  std::cout << "figures " << scenario.name << " " << vfsCallName(fault.call) << " "
            << fault.errorName << ": " << ::testing::PrintToString(figures) << "\n";
}

std::string testName(const ::testing::TestParamInfo<std::tuple<Scenario, Fault>>& info) {
  const auto& [scenario, fault] = info.param;
  std::string call = vfsCallName(fault.call);
  std::erase(call, ' ');
  return std::string(scenario.name) + "_" + call + "_" + fault.errorName;
}

INSTANTIATE_TEST_SUITE_P(Runs, DatabaseFaults,
                         ::testing::Combine(::testing::ValuesIn(kScenarios),
                                            ::testing::ValuesIn(kFaults)),
                         testName);

}  // namespace
