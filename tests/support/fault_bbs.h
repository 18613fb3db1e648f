#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "support/fake_file_system.h"
#include "support/memory_console.h"

/// The BBS the reliability tests fail, cut and run again: three nodes on the
/// fake file system, their logs, what the host does between runs, and what a
/// sequence of runs leaves in each store, measured against undisturbed runs.
namespace fault_bbs {

inline constexpr int kNodes = 3;
inline const std::string kHistory = "data/TALLIX.DB";

std::string logName(int node);

/// `sessions` calls on node `node`, the first on day `firstDay` of January
/// 1995, one an hour from `firstHour` on, past midnight now and then.
std::string sessionsOf(int node, int firstDay, int firstHour, int sessions);

/// The screen's rows, one text.
std::string screenOf(const MemoryConsole& console);

/// Runs TALLIX in-process on `files` and gives the screen.
std::string runIn(FakeFileSystem& files, const std::string& commandTail);

/// The rows of a query of TALLIX.DB, columns joined by "|"; "unloadable: "
/// and SQLite's reason when it cannot read it. Read on a copy, with no
/// failure armed.
std::string queryOf(const FakeFileSystem& folder, const std::string& sql);

/// What the history holds of the logs: every day's counts and every log's mark.
struct History {
  std::string days;
  /// The board's days: the sums of `days`, kept in the same transactions.
  std::string boardDays;
  std::string logs;
  /// The histories begun anew, with the copy each kept: each is recorded
  /// once, whatever cut a run off. (Runs, resets and replaced logs are events
  /// of the run that records them, which a failure may keep from the history.)
  std::string events;
  std::int64_t calls = 0;
  bool loadable = true;
  bool operator==(const History& other) const {
    return days == other.days && boardDays == other.boardDays && logs == other.logs &&
           events == other.events;
  }
};
History historyIn(const FakeFileSystem& folder);

/// Every call TALLIX.DAT's node records hold.
int callsInStateFile(const std::string& file);

/// A BBS of three nodes whose history and TALLIX.DAT a first scan filled.
const FakeFileSystem& scannedBbs();

/// What the host did before the run under test.
void newLinesOnTwoNodesAndALogReplaced(FakeFileSystem& files);
void historyLostToo(FakeFileSystem& files);
/// A page of the history damaged as a disk can damage it.
void historyDamagedToo(FakeFileSystem& files);
void nothingChanged(FakeFileSystem& files);
/// After the run under test, the host goes on: new lines on every node, in a
/// new log where a reset took the old one away.
void hostGoesOn(FakeFileSystem& files);

/// A run under test: its command line and what the host did before it.
struct Scenario {
  const char* name;
  std::string commandTail;
  void (*before)(FakeFileSystem&);
};
inline void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }
inline const Scenario kScenarios[] = {
    {"Scan", "", newLinesOnTwoNodesAndALogReplaced}, {"ScanOfALostHistory", "", historyLostToo},
    {"ExternalReset", "/RE", nothingChanged},        {"ResetWithBackup", "/RB", nothingChanged},
    {"ResetWithDeletion", "/RD", nothingChanged},
};

/// A scan that finds the history damaged, keeps it aside and begins it anew.
inline const Scenario kScanOfADamagedHistory = {"ScanOfADamagedHistory", "", historyDamagedToo};

/// The scanned BBS with what the host did before `scenario`'s run.
FakeFileSystem preparedRun(const Scenario& scenario);

/// What a sequence of runs leaves.
struct Outcome {
  History history;
  std::string stateFile;
  std::string displayFile;
};
Outcome outcomeIn(const FakeFileSystem& files);

/// How a store came out of a trial, against the undisturbed runs.
enum class Kept { kEqual, kLost, kDoubled, kOtherwise, kUnloadable };
/// How many trials came out each way, by `Kept`.
using KeptCounts = std::array<int, 5>;
/// "lost 0, doubled 0, otherwise 0, unloadable 0".
void printKept(const KeptCounts& counts, std::ostream* out);
/// A history said not valid is unloadable, but where the scenario damaged it.
Kept historyKept(const Outcome& got, const Outcome& expected, const std::string& screen,
                 const Scenario& scenario);
Kept stateFileKept(const Outcome& got, const Outcome& expected, const std::string& screen);

}  // namespace fault_bbs
