#include "run/run.h"

#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "config/config_file.h"
#include "console/console_lines.h"
#include "console/error_handler.h"
#include "display/display_file.h"
#include "errors/step_scope.h"
#include "errors/steps.h"
#include "maintenance/reset.h"
#include "records/file_names.h"
#include "records/records.h"
#include "run/command_line.h"
#include "run/run_history.h"
#include "run/scan_and_store_node.h"
#include "scan/spinner.h"
#include "state/state_file.h"
#include "text/number_item.h"
#include "version/version.h"

namespace {

/// How long a run waits for another one to finish before it gives up.
constexpr int kLockWaitSeconds = 60;

const std::string kBanner =
    "* * * * * *     TALLIX  Version  " + std::string(kProgramVersion) + "     * * * * * *";
constexpr std::string_view kCredit = "Call, file and door statistics for multi-node BBS systems";

constexpr std::string_view kUsageScreen[] = {
    "TALLIX [node] [options]",
    "",
    "       node = 1-255",
    "",
    "       /RE      External Reset (Used with other log deletion or",
    "                               archive utilities.  Resets TALLIX)",
    "       /RB      Internal Reset With Log Backup ",
    "       /RD      Internal Reset With Log Deletion",
    "       /?       This Screen",
    "",
    " NOTE:  All Activity logs specified in Config File are either",
    "        Renamed or Deleted as well as TALLIX.DAT.",
};

void printLine(Console& console, std::string_view text) {
  printText(console, text);
  endLine(console);
}

void showStartLine(Console& console, Clock& clock) {
  StepScope steps(step::kStartLineDate);
  std::string today = clock.dateText();
  steps.enter(step::kStartLineWeekday);
  std::string weekday = weekdayName(today);
  weekday.erase(weekday.find_last_not_of(' ') + 1);
  steps.enter(step::kStartLinePrint);
  printText(console, "TALLIX Started on ");
  printText(console, weekday);
  printText(console, ", ");
  printText(console, today);
  printText(console, " at ");
  printText(console, clock.timeText());
  endLine(console);
}

/// The minutes since the statistics began, from the start the header holds,
/// with the clock read anew.
void estimateElapsedMinutes(RunState& state, const Header& header, Clock& clock) {
  std::string today = clock.dateText();
  std::string now = clock.timeText();
  state.elapsedMinutes =
      static_cast<float>(elapsedMinutes(header.startDate, header.startTime, today, now));
}

/// A node number the per-node tables and the log names can hold.
bool isUsableNode(float nodeArg) {
  return nodeArg >= 1 && nodeArg <= kMaxNodes && std::floor(nodeArg) == nodeArg;
}

/// The scan of every node in range, the display file and the common data.
void scan(const Config& config, const CommandLine& commandLine, RunState& state,
          StagedStateFile& staged, Platform& platform, int jobs) {
  Console& console = platform.console;
  StepScope steps(step::kElapsedMinutes);
  estimateElapsedMinutes(state, staged.header, platform.clock);
  steps.enter(step::kScanRange);
  console.moveTo(8, 1);
  if (commandLine.nodeArg > 0) {
    if (!isUsableNode(commandLine.nodeArg)) {
      beginStatusLine(console);
      printText(console, "### Invalid node number");
      printNumber(console, commandLine.nodeArg);
      endLine(console);
      // Nothing was scanned: a batch that asked for it hears of it.
      std::string number = numberText(commandLine.nodeArg);
      number.erase(0, number.find_first_not_of(' '));
      console.diagnose("tallix: invalid node number " + number + " (1 to " +
                       std::to_string(kMaxNodes) + "); nothing was scanned");
      state.failed = true;
      return;
    }
    state.firstNode = state.lastNode = static_cast<int>(commandLine.nodeArg);
    printText(console, "Scanning Node #");
    printNumber(console, commandLine.nodeArg);
    printLine(console, "log....");
  } else {
    state.firstNode = 1;
    state.lastNode = state.logCount;
    printText(console, "Scanning");
    printNumber(console, state.logCount);
    printLine(console, "log(s)....");
  }

  RunTotals totals;
  NodeTable positions;
  loadNodeRecords(staged, state, totals, positions);
  Spinner spinner(console);
  MissingLogs missingLogs;
  RunHistory history(config, platform);
  history.stateFileLoaded(staged);
  // One thread scans as TALLIX always has; more count the logs in pieces,
  // with the same results.
  std::optional<NodeScans> scans;
  if (jobs > 1) {
    scans.emplace(config, state, platform, &history, positions, state.firstNode, state.lastNode,
                  jobs);
  }
  for (state.currentNode = state.firstNode; state.currentNode <= state.lastNode;
       ++state.currentNode) {
    bool stampedStart = false;
    try {
      stampedStart = scanAndStoreNode(config, state, staged, totals, positions, state.currentNode,
                                      spinner, platform, &history, scans ? &*scans : nullptr);
      missingLogs.someLogThere = true;
    } catch (const Error& error) {
      if (handleError(console, state, error, missingLogs) != Outcome::kNextNode) throw RunEnded{};
      state.errorPhase = ErrorPhase::kNone;
    }
    // The first call after a reset moved the start of the statistics, to
    // midnight of its day: of the day of the reset, too.
    if (stampedStart) estimateElapsedMinutes(state, staged.header, platform.clock);
  }
  scans.reset();
  // A history begun anew half way through is filled from the logs before too.
  const std::vector<int> behind = history.nodesToCatchUp(state.firstNode, state.lastNode);
  if (!behind.empty()) statusLine(console, "*** Reading the logs before it again for the history");
  for (int node : behind) {
    readForHistoryAlone(config, state, node, platform, history, ReplacedLog::kRead);
  }
  reportMissingLogs(console, missingLogs,
                    [&] { return platform.files.entryExists(logFolderOf(config)); });
  holdCountersToStoredRange(totals);
  writeDisplayFile(config, totals, state.elapsedMinutes, platform);
  // The history is on the disk before TALLIX.DAT: a run cut off between the
  // two leaves the history ahead, and the next run counts those lines into
  // TALLIX.DAT alone.
  history.commitRun("scan", state.firstNode == 1 && state.lastNode == state.logCount,
                    state.reported);
  const std::unique_ptr<Replacement> replacement = replaceStateFile(config, platform.files);
  statusLine(console, "Updating Common Data...");
  endLine(console);
  endLine(console);
  updateCommonData(staged, totals, platform.clock, *replacement);
  history.stateFileReplaced();
  steps.enter(step::kClosingLines);
  printLine(console, "Wildcat Log Activity Update Complete!");
  printLine(console, "Thanks for using TALLIX from Velmora Co.");
}

/// Takes the data directory's lock and clears away the display file a killed
/// run may have left half-written; false when another run holds the lock past
/// the wait. (What it left beside TALLIX.DAT may be a reset to finish.)
bool takeRunLock(const Config& config, Platform& platform, std::unique_ptr<HeldLock>& lock) {
  lock = platform.files.lock(lockFilePath(config), LockKind::kExclusive, kLockWaitSeconds);
  if (!lock) return false;
  platform.files.discardLeftoverReplacement(config.displayFileName);
  return true;
}

void run(std::string_view commandTail, RunState& state, Platform& platform, int jobs) {
  Console& console = platform.console;
  StepScope steps(step::kStartUp);
  console.clear();
  console.moveTo(2, 1);
  printLine(console, kBanner);
  console.moveTo(3, 1);
  printLine(console, kCredit);
  endLine(console);

  CommandLine commandLine;
  steps.enter(step::kSplitCommandLine);
  splitCommandLine(commandTail, commandLine);
  steps.enter(step::kNodeArgument);
  readWords(commandLine);
  if (commandLine.nodeIdWarning) printLine(console, ">>> WCNODEID Value NOT set correctly!");
  steps.enter(step::kUsageRequest);
  if (commandLine.usageRequested) return printUsageScreen(console);

  Config config = readConfig(platform.files);
  // What the run creates beside TALLIX.DAT is for TALLIX.DAT's user: a run
  // as root must not leave the BBS's user a history it cannot write.
  platform.files.newFilesLike(stateFilePath(config));
  console.moveTo(5, 1);
  endLine(console);
  showStartLine(console, platform.clock);

  // The lock, and what a run that was cut off left, go with the state file.
  steps.enter(step::kOpenStateFile);
  std::unique_ptr<HeldLock> lock;
  if (!takeRunLock(config, platform, lock)) {
    statusLine(console, "*** TALLIX.DAT is in use by another run; nothing was done");
    console.diagnose("tallix: TALLIX.DAT is in use by another run past " +
                     std::to_string(kLockWaitSeconds) + " seconds; nothing was done");
    state.failed = true;
    return;
  }
  // The history reads what it has not read of the logs a reset takes, once
  // the reset's record is whole and before the first log goes, and starts
  // them over once the last is gone. A reset cut off in between is finished
  // by the next run, which reads on from the history's own marks only the
  // logs the reset had not come to; one dropped before it took a log leaves
  // the history ahead of TALLIX.DAT in logs that are still there, which
  // TALLIX.DAT's next scan counts into it alone. No line is lost or counted
  // twice either way.
  std::optional<RunHistory> resetHistory;
  const auto historyOfTheReset = [&]() -> RunHistory& {
    if (!resetHistory) resetHistory.emplace(config, platform);
    return *resetHistory;
  };
  const ResetHooks alongWithTheLogs{
      .beforeTheLogs =
          [&](const PendingReset& reset) {
            RunHistory& history = historyOfTheReset();
            const LogsStillThere there = logsStillThere(reset);
            for (int node = there.perhaps.value_or(there.first); node <= reset.logCount; ++node) {
              readForHistoryAlone(config, state, node, platform, history,
                                  node == there.perhaps ? ReplacedLog::kLeft : ReplacedLog::kRead);
            }
            history.commitBeforeTheLogs();
          },
      .afterTheLogs =
          [&](const PendingReset& reset) {
            std::vector<int> nodes;
            for (int node = 1; node <= reset.logCount; ++node) nodes.push_back(node);
            historyOfTheReset().commitReset(
                reset.kind == PendingReset::Kind::kBackup ? "/RB" : "/RD",
                historyMoment(reset.date, reset.time), nodes);
          },
  };
  const std::optional<PendingReset> finishedReset =
      finishCutOffReset(config, state, platform, alongWithTheLogs);
  // The scan that may follow keeps the history of its own.
  resetHistory.reset();
  StagedStateFile staged = loadHeader(config, platform);
  steps.enter(step::kLogCount);
  state.logCount = logCountOf(config);
  steps.enter(step::kTooManyLogs);
  if (state.logCount > kMaxNodes) {
    console.sound(300, 6);
    printLine(console, "ERROR in Config.  Too Many Logs! ");
    state.failed = true;
    return;
  }

  steps.enter(step::kModeExternalReset);
  // A reset asked for again after one was cut off is the one just finished:
  // the statistics began afresh a moment ago.
  if (finishedReset && (commandLine.switchRE || commandLine.switchRB || commandLine.switchRD)) {
    return;
  }
  // The external reset leaves the logs alone: the statistics begin afresh,
  // and the history, which has read the logs already, goes on from where it is.
  // Its marks stay true of logs that stay, so a history marked behind stays
  // marked: the next scan reads every log from its first byte for TALLIX.DAT
  // and catches the history up from its marks in the same pass.
  if (commandLine.switchRE) {
    initialiseStateFile(config, staged, state.logCount, platform);
    return RunHistory(config, platform).commitReset("/RE", "", {});
  }
  steps.enter(step::kModeBackupReset);
  if (commandLine.switchRB) {
    prepareInitialisedStateFile(config, staged, state.logCount, platform);
    return resetWithLogBackup(config, state, platform, alongWithTheLogs);
  }
  steps.enter(step::kModeDeletionReset);
  if (commandLine.switchRD) {
    prepareInitialisedStateFile(config, staged, state.logCount, platform);
    return resetWithLogDeletion(config, state, platform, alongWithTheLogs);
  }
  steps.enter(step::kModeFirstRunTest);
  // A header TALLIX wrote always has "-" in its date; anything else is a
  // new or damaged file, prepared now so that the statistics begin next run.
  // Whatever a damaged one held is kept aside first: it may be years of them.
  if (!headerIsValid(staged.header.lastRunDate)) {
    if (!stateFileIsBlank(staged)) {
      const std::string kept = keepInvalidStateFile(config, platform.files);
      beginStatusLine(console);
      printText(console, "*** TALLIX.DAT was not valid; kept as ");
      printText(console, kept);
      endLine(console);
      initialiseStateFile(config, staged, state.logCount, platform);
      return RunHistory(config, platform).commitReset("invalid TALLIX.DAT", "", {});
    }
    return initialiseStateFile(config, staged, state.logCount, platform);
  }

  scan(config, commandLine, state, staged, platform, jobs);
}

}  // namespace

void printUsageScreen(Console& console) {
  for (std::string_view line : kUsageScreen) printLine(console, line);
}

bool runTallix(std::string_view commandTail, Platform& platform, int jobs) {
  RunState state;
  try {
    try {
      run(commandTail, state, platform, jobs);
    } catch (const std::bad_alloc&) {
      throw Error{error_code::kOutOfMemory};
    } catch (const std::length_error&) {
      throw Error{error_code::kOutOfStringSpace};
    }
  } catch (const Error& error) {
    handleError(platform.console, state, error);
  } catch (const RunEnded&) {
    // Reported where it happened.
  }
  return state.failed;
}
