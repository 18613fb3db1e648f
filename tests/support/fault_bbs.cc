#include "support/fault_bbs.h"

#include <charconv>
#include <numeric>

#include "platform/database.h"
#include "platform/platform.h"
#include "run/run.h"
#include "support/fake_clock.h"
#include "support/memory_console.h"
#include "support/state_file_bytes.h"

namespace fault_bbs {

namespace {
const std::string kConfig = "Fault BBS\r\nsysop\r\ndata/\r\nSTATS.BBS\r\n3\r\nCN1\r\nbak/\r\n";
}  // namespace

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

History historyIn(const FakeFileSystem& folder) {
  History history;
  // Every column of a row as one text, so that any count that differs shows.
  history.days = queryOf(folder, "SELECT * FROM days ORDER BY node, day");
  history.boardDays = queryOf(folder, "SELECT * FROM board_days ORDER BY day");
  history.logs = queryOf(folder,
                         "SELECT node, read_position, hex(fingerprint), day, last_stamp FROM logs "
                         "ORDER BY node");
  history.events =
      queryOf(folder,
              "SELECT kind, started, node, detail FROM events WHERE kind = 'begun anew' "
              "ORDER BY id");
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

void historyDamagedToo(FakeFileSystem& files) {
  newLinesOnTwoNodesAndALogReplaced(files);
  std::string& history = files.files.at(kHistory);
  history.at(history.size() - 1000) ^= 0x20;
}

void nothingChanged(FakeFileSystem&) {}

FakeFileSystem preparedRun(const Scenario& scenario) {
  FakeFileSystem files = scannedBbs();
  scenario.before(files);
  return files;
}

/// After the run under test, the host goes on: new lines on every node, in a
/// new log where a reset took the old one away.
void hostGoesOn(FakeFileSystem& files) {
  for (int node = 1; node <= kNodes; ++node)
    files.files[logName(node)] += sessionsOf(node, 9, 1 + node, 4);
}

Outcome outcomeIn(const FakeFileSystem& files) {
  const auto bytesOf = [&](const std::string& path) {
    const auto file = files.files.find(path);
    return file == files.files.end() ? std::string() : file->second;
  };
  return {historyIn(files), bytesOf("data/TALLIX.DAT"), bytesOf("STATS.BBS")};
}

Kept historyKept(const Outcome& got, const Outcome& expected, const std::string& screen,
                 const Scenario& scenario) {
  const bool damaged = scenario.before == historyDamagedToo;
  if (!got.history.loadable ||
      (!damaged && screen.find("TALLIX.DB was not valid") != std::string::npos)) {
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

void printKept(const KeptCounts& counts, std::ostream* out) {
  *out << "lost " << counts[1] << ", doubled " << counts[2] << ", otherwise " << counts[3]
       << ", unloadable " << counts[4];
}

}  // namespace fault_bbs
