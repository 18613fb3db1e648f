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
#include "support/fault_bbs.h"
#include "support/memory_console.h"
#include "support/state_file_bytes.h"

namespace {

using namespace fault_bbs;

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

/// A kind of file operation and the error a failing disk gives for it.
struct Fault {
  FileOperation operation;
  int error;
  const char* name;
};

const Fault kFaults[] = {
    {FileOperation::kOpen, EACCES, "open_EACCES"},   {FileOperation::kRead, EIO, "read_EIO"},
    {FileOperation::kWrite, ENOSPC, "write_ENOSPC"}, {FileOperation::kWrite, EIO, "write_EIO"},
    {FileOperation::kFlush, EIO, "flush_EIO"},       {FileOperation::kRemove, EIO, "remove_EIO"},
    {FileOperation::kLength, EIO, "length_EIO"},     {FileOperation::kLock, ENOLCK, "lock_ENOLCK"},
};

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
  KeptCounts history{};
  KeptCounts stateFile{};
};

void PrintTo(const Figures& figures, std::ostream* out) {
  const auto kept = [&](const KeptCounts& counts) { printKept(counts, out); };
  *out << "trials " << figures.trials << ", replaced log read by the size rule "
       << figures.sizeRuleTrials << ", marks of taken logs waiting for new logs "
       << figures.marksWaitingForNewLogs << "; history: ";
  kept(figures.history);
  *out << "; TALLIX.DAT: ";
  kept(figures.stateFile);
}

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
    const Kept history = historyKept(next, references.hostWentOn, nextScreen, scenario);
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
