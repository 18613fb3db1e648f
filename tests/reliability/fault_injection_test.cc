// Every file operation of a scan run and of each reset, failing once with each
// system error the error table knows: the right report, TALLIX.DAT as it was
// (or, for a log that could not be read, the other nodes' counts), and the next
// run ends with exactly the counts of one run that met no failure.

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/platform.h"
#include "run/run.h"
#include "support/fake_clock.h"
#include "support/fake_file_system.h"
#include "support/memory_console.h"

namespace {

const std::string kConfig = "Fault BBS\r\nsysop\r\ndata/\r\nSTATS.BBS\r\n3\r\nCN1\r\nbak/\r\n";

std::string logOf(int node) {
  std::string log;
  for (int i = 0; i < 40; ++i) {
    log += std::to_string(10 + node) + ":0" + std::to_string(i % 10) +
           " Caller connected at 14400 bps on Mon, 01-0" + std::to_string(node) + "-95\r\n";
    log += std::to_string(10 + node) + ":30 * DOOR LORD opened\r\n";
    log += "11:40 Signed off. Time Logged: 12 with 1 calls today\r\n";
  }
  return log;
}

/// A BBS of three nodes whose state file was prepared by a first run.
FakeFileSystem preparedBbs() {
  FakeFileSystem files;
  files.folders = {"data", "bak"};
  files.files["TALLIX.CFG"] = kConfig;
  MemoryConsole console;
  FakeClock clock;
  Platform platform{console, clock, files};
  runTallix("", platform);
  for (int node = 1; node <= 3; ++node)
    files.files["data/ACTIVITY." + std::to_string(node)] = logOf(node);
  return files;
}

struct Bbs {
  FakeFileSystem files;
  MemoryConsole console;
};

void runOn(Bbs& run, const std::string& commandTail) {
  FakeClock clock;
  clock.date = "03-16-1995";
  Platform platform{run.console, clock, run.files};
  runTallix(commandTail, platform);
}

/// The system errors whose codes the error table gives, one of each kind.
const int kSystemErrors[] = {ENOENT, ENOTDIR, EACCES, EROFS,  EISDIR, ENOSPC, EDQUOT, EMFILE,
                             EIO,    ENXIO,   ELOOP,  EEXIST, EXDEV,  ENOMEM, EINVAL};

/// Which one of the operations of its kind on its path operation `index` is,
/// counting from `first`, as the fake counts them.
int occurrenceOf(const std::vector<FakeFileSystem::Operation>& journal, std::size_t first,
                 std::size_t index) {
  int count = 0;
  for (std::size_t i = first; i <= index; ++i) {
    if (journal[i].kind == journal[index].kind &&
        journal[i].path.find(journal[index].path) != std::string::npos) {
      ++count;
    }
  }
  return count;
}

std::string screenOf(const MemoryConsole& console) {
  std::string screen;
  for (const std::string& row : console.trimmedRows()) screen += row + "\n";
  return screen;
}

/// The counts a state file holds: every node's position and counts, and the
/// six counters. The date range and the start of the statistics follow the
/// order in which lines are read, which a log read a run later changes.
std::string countsIn(const std::string& file) {
  std::string counts;
  for (int node = 1; node <= 3; ++node) counts += file.substr(node * 132, 94);
  return counts + file.substr(132 + 120, 12);
}

bool onALog(const std::string& path) { return path.find("ACTIVITY.") != std::string::npos; }

/// TALLIX.DB and the files beside it: their failures cost only the history,
/// and the database fault test fails each of them in turn.
bool onTheHistory(const std::string& path) { return path.find("TALLIX.DB") != std::string::npos; }

/// A reset opens and reads a log only for the history, to keep the lines the
/// last scan did not reach before the log goes: a failure there costs only
/// the history, and the reset goes on as if it had not been.
bool readForTheHistoryAlone(bool resets, const FakeFileSystem::Operation& operation) {
  return resets && onALog(operation.path) &&
         (operation.kind == FileOperation::kOpen || operation.kind == FileOperation::kRead ||
          operation.kind == FileOperation::kLength);
}

struct Scenario {
  const char* name;
  std::string commandTail;
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class FaultInjection : public ::testing::TestWithParam<Scenario> {};

TEST_P(FaultInjection, EveryFailingOperationIsReportedAndLosesOrDoublesNothing) {
  const Scenario& scenario = GetParam();
  const FakeFileSystem prepared = preparedBbs();

  // What one run that meets no failure leaves, and the operations it makes.
  Bbs clean{prepared, MemoryConsole{}};
  runOn(clean, scenario.commandTail);
  const std::vector<FakeFileSystem::Operation> journal = clean.files.journal();
  ASSERT_GT(journal.size(), prepared.journal().size());
  const std::size_t first = prepared.journal().size();
  Bbs settled{clean.files, MemoryConsole{}};
  runOn(settled, "");  // the scan after it, which finds nothing new
  const std::string expected = settled.files.files["data/TALLIX.DAT"];

  const bool resets = !scenario.commandTail.empty();
  // Once the new TALLIX.DAT is in place, a failure finds the run's work done.
  std::size_t stateFileInPlace = journal.size();
  for (std::size_t index = first; index < journal.size(); ++index) {
    if (journal[index].kind == FileOperation::kRename && journal[index].path == "data/TALLIX.DAT") {
      stateFileInPlace = index;
    }
  }
  int trials = 0;
  for (std::size_t index = first; index < journal.size(); ++index) {
    const FakeFileSystem::Operation& operation = journal[index];
    if (onTheHistory(operation.path)) continue;
    for (int systemError : kSystemErrors) {
      // A file the run looks for and does not find fails this way anyway.
      if (systemError == operation.systemError) continue;
      SCOPED_TRACE(std::to_string(index - first) + ": operation on " + operation.path +
                   " failing with errno " + std::to_string(systemError));
      Bbs failing{prepared, MemoryConsole{}};
      failing.files.failOn(operation.kind, systemError, operation.path,
                           occurrenceOf(journal, first, index));
      runOn(failing, scenario.commandTail);
      ++trials;
      if (readForTheHistoryAlone(resets, operation)) {
        const std::string screen = screenOf(failing.console);
        EXPECT_EQ(screen, screenOf(clean.console));
        EXPECT_TRUE(failing.console.diagnostics().empty());
        EXPECT_EQ(failing.files.files["data/TALLIX.DAT"], clean.files.files["data/TALLIX.DAT"]);
        continue;
      }

      // The report names the code the table gives, on the screen and once on
      // standard error; a log missing when it is opened, renamed or deleted
      // while the other two are there (a node without calls yet) is left off
      // standard error. One that goes while it is read was there.
      const int code =
          errorCodeOf(systemError, operation.kind,
                      failing.files.folderExists(FakeFileSystem::folderOf(operation.path)));
      const std::string screen = screenOf(failing.console);
      if (code == 53) {
        EXPECT_NE(screen.find("NOT FOUND!"), std::string::npos) << screen;
      } else {
        EXPECT_NE(screen.find("Error # " + std::to_string(code) + " "), std::string::npos)
            << screen;
      }
      const bool missingAmongOthers =
          code == 53 && onALog(operation.path) &&
          (operation.kind == FileOperation::kOpen || operation.kind == FileOperation::kRename ||
           operation.kind == FileOperation::kRemove);
      EXPECT_EQ(failing.console.diagnostics().size(), missingAmongOthers ? 0u : 1u) << screen;

      // Only a failing log lets a run go on: a scan stores the other nodes,
      // a reset passes over a missing log. Anything else leaves the file.
      const bool wentOn = onALog(operation.path) && (!resets || code == 53);
      if (index > stateFileInPlace) {
        EXPECT_EQ(failing.files.files["data/TALLIX.DAT"], clean.files.files["data/TALLIX.DAT"]);
      } else if (!wentOn) {
        EXPECT_EQ(failing.files.files["data/TALLIX.DAT"], prepared.files.at("data/TALLIX.DAT"));
      }

      // Doing it again ends with exactly what one run without the failure left.
      Bbs next{failing.files, MemoryConsole{}};
      runOn(next, scenario.commandTail);
      Bbs last{next.files, MemoryConsole{}};
      runOn(last, "");
      const std::string& final = last.files.files["data/TALLIX.DAT"];
      if (wentOn && !resets) {
        EXPECT_TRUE(countsIn(final) == countsIn(expected)) << "counts lost or doubled";
      } else {
        EXPECT_TRUE(final == expected) << "TALLIX.DAT differs from one run without the failure";
      }
    }
  }
  EXPECT_GT(trials, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, FaultInjection,
                         ::testing::Values(Scenario{"Scan", ""}, Scenario{"ExternalReset", "/RE"},
                                           Scenario{"ResetWithBackup", "/RB"},
                                           Scenario{"ResetWithDeletion", "/RD"}),
                         [](const auto& test) { return std::string(test.param.name); });

// A full disk at each file operation of a reset that renames or deletes the
// logs: before the first log is touched nothing changes; after it, the next
// run, an ordinary scan, finishes the reset, so that the logs the host began
// since are counted from their start and the old totals are gone.
class FullDiskDuringAReset : public ::testing::TestWithParam<Scenario> {};

std::string newLogOf(int node) {
  return std::to_string(node) +
         "0:00 Caller connected at 2400 bps on Fri, 03-17-95\r\n"
         "10:05 * DOOR LORD opened\r\n";
}

std::string logName(int node) { return "data/ACTIVITY." + std::to_string(node); }
std::string backupName(int node) { return "bak/ABAK0316." + std::to_string(node); }

TEST_P(FullDiskDuringAReset, LeavesEverythingOrLetsTheNextRunFinishTheReset) {
  const std::string& commandTail = GetParam().commandTail;
  // Statistics counted once, so that the old positions and totals show.
  Bbs scanned{preparedBbs(), MemoryConsole{}};
  runOn(scanned, "");
  const FakeFileSystem& before = scanned.files;

  Bbs clean{before, MemoryConsole{}};
  runOn(clean, commandTail);
  const std::vector<FakeFileSystem::Operation> journal = clean.files.journal();
  const std::size_t first = before.journal().size();
  int touchedTrials = 0;
  for (std::size_t index = first; index < journal.size(); ++index) {
    const FakeFileSystem::Operation& operation = journal[index];
    if (onTheHistory(operation.path)) continue;
    SCOPED_TRACE(std::to_string(index - first) + ": operation on " + operation.path);
    Bbs failing{before, MemoryConsole{}};
    failing.files.failOn(operation.kind, ENOSPC, operation.path,
                         occurrenceOf(journal, first, index));
    runOn(failing, commandTail);
    const std::string screen = screenOf(failing.console);
    if (readForTheHistoryAlone(true, operation)) {
      EXPECT_EQ(screen, screenOf(clean.console));
      EXPECT_EQ(failing.files.files["data/TALLIX.DAT"], clean.files.files["data/TALLIX.DAT"]);
      continue;
    }
    EXPECT_NE(screen.find("Error # 61 "), std::string::npos) << screen;

    std::vector<int> gone;
    for (int node = 1; node <= 3; ++node) {
      if (!failing.files.files.contains(logName(node))) gone.push_back(node);
    }
    if (gone.empty()) {
      EXPECT_EQ(failing.files.files["data/TALLIX.DAT"], before.files.at("data/TALLIX.DAT"));
      EXPECT_FALSE(failing.files.exists("data/TALLIX.DAT.reset"));
      for (int node = 1; node <= 3; ++node) {
        EXPECT_EQ(failing.files.files[logName(node)], before.files.at(logName(node)));
      }
      continue;
    }
    ++touchedTrials;
    // The host begins a new log on each node whose log is gone; the next
    // run must make of them what it makes after a reset that met no failure.
    Bbs next{failing.files, MemoryConsole{}};
    Bbs reference{clean.files, MemoryConsole{}};
    for (int node : gone) {
      next.files.files[logName(node)] = newLogOf(node);
      reference.files.files[logName(node)] = newLogOf(node);
    }
    runOn(next, "");
    runOn(reference, "");
    EXPECT_TRUE(next.files.files["data/TALLIX.DAT"] == reference.files.files["data/TALLIX.DAT"])
        << "counts lost, doubled or kept from before the reset\n"
        << screenOf(next.console);
    for (int node = 1; node <= 3; ++node) {
      EXPECT_EQ(next.files.files[logName(node)], reference.files.files[logName(node)]);
      EXPECT_EQ(next.files.exists(backupName(node)), reference.files.exists(backupName(node)));
      if (reference.files.exists(backupName(node))) {
        EXPECT_EQ(next.files.files[backupName(node)], before.files.at(logName(node)));
      }
    }
    EXPECT_FALSE(next.files.exists("data/TALLIX.DAT.reset"));
    EXPECT_FALSE(next.files.exists(FakeFileSystem::leftoverOf("data/TALLIX.DAT")));
  }
  EXPECT_GT(touchedTrials, 0);
}

INSTANTIATE_TEST_SUITE_P(Resets, FullDiskDuringAReset,
                         ::testing::Values(Scenario{"ResetWithBackup", "/RB"},
                                           Scenario{"ResetWithDeletion", "/RD"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
