// Every file operation of the history in a scan and in each reset, failing in
// turn (the first open of TALLIX.DB, its journal or its marks, the second, …,
// the first write, … until a run meets no failure) with the error a failing
// disk gives: the run says the history was not kept, TALLIX.DAT and the
// display file are what a run without the history leaves, and one complete
// run after it leaves the history and TALLIX.DAT what the same runs
// undisturbed leave. The runs are the real ones, in-process, on the fake file
// system, which serves SQLite as the real one does and fails on command.

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iostream>
#include <numeric>
#include <string>

#include <gtest/gtest.h>

#include "platform/database.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "run/run.h"
#include "support/fake_clock.h"
#include "support/fake_file_system.h"
#include "support/memory_console.h"
#include "support/state_file_bytes.h"

namespace {

const std::string kConfig = "Fault BBS\r\nsysop\r\ndata/\r\nSTATS.BBS\r\n3\r\nCN1\r\nbak/\r\n";
constexpr int kNodes = 3;
const std::string kHistory = "data/TALLIX.DB";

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

/// Runs TALLIX in-process on `files` and gives the screen.
std::string runIn(FakeFileSystem& files, const std::string& commandTail) {
  MemoryConsole console(false);
  FakeClock clock;
  clock.date = "03-16-1995";
  Platform platform{console, clock, files};
  runTallix(commandTail, platform);
  return screenOf(console);
}

/// The rows of a query of TALLIX.DB, columns joined by "|"; "unloadable: " and
/// SQLite's reason when it cannot read it. Read on a copy, with no failure armed.
std::string queryOf(const FakeFileSystem& folder, const std::string& sql) {
  FakeFileSystem files;
  files.folders = folder.folders;
  files.files = folder.files;
  try {
    Database database(files, kHistory, DatabaseAccess::kReadOnly, 0);
    Statement statement = database.prepare(sql);
    std::string rows;
    while (statement.step()) {
      for (int column = 0; column < statement.columns(); ++column) {
        rows += (column > 0 ? "|" : "") +
                (statement.isNull(column) ? std::string("-") : statement.text(column));
      }
      rows += "\n";
    }
    return rows;
  } catch (const DatabaseError& error) {
    return "unloadable: " + error.reason;
  }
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

History historyIn(const FakeFileSystem& folder) {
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
const FakeFileSystem& scannedBbs() {
  static const FakeFileSystem bbs = [] {
    FakeFileSystem files;
    files.folders = {"data", "bak"};
    files.files["TALLIX.CFG"] = kConfig;
    runIn(files, "");  // prepares TALLIX.DAT
    for (int node = 1; node <= kNodes; ++node) {
      files.files[logName(node)] = sessionsOf(node, 2, 8 + node, 12);
    }
    runIn(files, "");
    return files;
  }();
  return bbs;
}

/// What the host did before the run under test.
void newLinesOnTwoNodesAndALogReplaced(FakeFileSystem& files) {
  files.files[logName(1)] += sessionsOf(1, 5, 9, 5);
  files.files[logName(2)] += sessionsOf(2, 5, 20, 7);
  // Another tool put a longer log of its own in the old one's place.
  files.files[logName(3)] = sessionsOf(3, 4, 2, 20);
}

void historyLostToo(FakeFileSystem& files) {
  newLinesOnTwoNodesAndALogReplaced(files);
  files.files.erase(kHistory);
}

void nothingChanged(FakeFileSystem&) {}

/// After the run under test, the host goes on: new lines on every node, in a
/// new log where a reset took the old one away.
void hostGoesOn(FakeFileSystem& files) {
  for (int node = 1; node <= kNodes; ++node)
    files.files[logName(node)] += sessionsOf(node, 9, 1 + node, 4);
}

struct Scenario {
  const char* name;
  std::string commandTail;
  void (*before)(FakeFileSystem&);
};

/// A kind of file operation and the error a failing disk gives for it.
struct Fault {
  FileOperation operation;
  int error;
  const char* name;
};

const Scenario kScenarios[] = {
    {"Scan", "", newLinesOnTwoNodesAndALogReplaced}, {"ScanOfALostHistory", "", historyLostToo},
    {"ExternalReset", "/RE", nothingChanged},        {"ResetWithBackup", "/RB", nothingChanged},
    {"ResetWithDeletion", "/RD", nothingChanged},
};

const Fault kFaults[] = {
    {FileOperation::kOpen, EACCES, "open_EACCES"},   {FileOperation::kRead, EIO, "read_EIO"},
    {FileOperation::kWrite, ENOSPC, "write_ENOSPC"}, {FileOperation::kWrite, EIO, "write_EIO"},
    {FileOperation::kFlush, EIO, "flush_EIO"},       {FileOperation::kRemove, EIO, "remove_EIO"},
    {FileOperation::kLength, EIO, "length_EIO"},     {FileOperation::kLock, ENOLCK, "lock_ENOLCK"},
};

/// What a sequence of runs leaves.
struct Outcome {
  History history;
  std::string stateFile;
  std::string displayFile;
};

Outcome outcomeIn(const FakeFileSystem& files) {
  const auto bytesOf = [&](const std::string& path) {
    const auto file = files.files.find(path);
    return file == files.files.end() ? std::string() : file->second;
  };
  return {historyIn(files), bytesOf("data/TALLIX.DAT"), bytesOf("STATS.BBS")};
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

FakeFileSystem preparedRun(const Scenario& scenario) {
  FakeFileSystem files = scannedBbs();
  scenario.before(files);
  return files;
}

References referencesOf(const Scenario& scenario) {
  References references;
  FakeFileSystem undisturbed = preparedRun(scenario);
  runIn(undisturbed, scenario.commandTail);
  references.undisturbed = outcomeIn(undisturbed);
  runIn(undisturbed, "");
  references.nothingNew = outcomeIn(undisturbed);
  hostGoesOn(undisturbed);
  runIn(undisturbed, "");
  references.hostWentOn = outcomeIn(undisturbed);

  // A history that cannot be opened at all: what the run leaves without it.
  FakeFileSystem without = preparedRun(scenario);
  without.files.erase(kHistory);
  without.folders.insert(kHistory);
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
  *out << "trials " << figures.trials << ", replaced log read by the size rule "
       << figures.sizeRuleTrials << ", marks of taken logs waiting for new logs "
       << figures.marksWaitingForNewLogs << "; history: ";
  kept(figures.history);
  *out << "; TALLIX.DAT: ";
  kept(figures.stateFile);
}

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }
void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

/// Whether `files` met the failure armed, on a file of the history.
bool failureMet(const FakeFileSystem& files, const Fault& fault) {
  for (const FakeFileSystem::Operation& operation : files.journal()) {
    if (operation.systemError == fault.error && operation.path.starts_with(kHistory)) return true;
  }
  return false;
}

class DatabaseFaults : public ::testing::TestWithParam<std::tuple<Scenario, Fault>> {};

TEST_P(DatabaseFaults, CostOnlyTheHistoryAndTheNextRunsCatchItUp) {
  const auto& [scenario, fault] = GetParam();
  const References references = referencesOf(scenario);
  Figures figures;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE("operation #" + std::to_string(nth) + " on the history failing: " + fault.name);
    FakeFileSystem folder = preparedRun(scenario);
    // TALLIX.DB, its journal, its mark of being behind, its kept copies.
    folder.failOn(fault.operation, fault.error, kHistory, nth);
    const std::string screen = runIn(folder, scenario.commandTail);
    if (!failureMet(folder, fault)) break;
    folder.disarm();
    ++figures.trials;

    // The status line and SQLite's reason, which may go on in the next row.
    constexpr std::string_view kNotKept = "*** History not kept:";
    const std::size_t reported = screen.find(kNotKept);
    if (reported == std::string::npos) {
      // Only the mark's own files may fail unseen: the history was kept.
      EXPECT_TRUE(historyIn(folder) == references.undisturbed.history)
          << "a failure no one was told of lost the history\n"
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
    EXPECT_FALSE(folder.exists(kHistory + ".behind")) << "the mark outlived the catch-up";
  }
  EXPECT_GT(figures.trials, 0);
  std::cout << "figures " << scenario.name << " " << fault.name << ": "
            << ::testing::PrintToString(figures) << "\n";
}

std::string testName(const ::testing::TestParamInfo<std::tuple<Scenario, Fault>>& info) {
  const auto& [scenario, fault] = info.param;
  return std::string(scenario.name) + "_" + fault.name;
}

INSTANTIATE_TEST_SUITE_P(Runs, DatabaseFaults,
                         ::testing::Combine(::testing::ValuesIn(kScenarios),
                                            ::testing::ValuesIn(kFaults)),
                         testName);

}  // namespace
