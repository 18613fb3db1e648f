#include "console/error_handler.h"

#include <optional>
#include <string>

#include "console/console_lines.h"
#include "errors/step_scope.h"
#include "errors/steps.h"
#include "version/version.h"

namespace {

/// What a code means, for a failure that carries no detail of its own.
std::string meaningOf(int code, int step) {
  switch (code) {
    case error_code::kIllegalValue: return "a value out of range (a damaged date in TALLIX.DAT?)";
    case error_code::kInputPastEnd:
      if (const std::optional<int> line = step::configLineAt(step)) {
        return "TALLIX.CFG ends before line " + std::to_string(*line) + " of " +
               std::to_string(step::kConfigLineCount);
      }
      return "a file ended too soon";
    case error_code::kOutOfMemory: return "out of memory";
    case error_code::kPathAccess: return "a file could not be used";
    default: return "the run failed";
  }
}

/// The line for standard error: what was being done, on which file, why,
/// and the numbers of the report.
std::string diagnosticOf(const Error& error, int step) {
  const std::string what = error.detail.empty() ? meaningOf(error.code, step) : error.detail;
  return "tallix: " + what + " (error " + std::to_string(error.code) + ", step " +
         std::to_string(step) + ")";
}

/// A log that was not there to open, rename or delete: the scan or the reset
/// goes on without it.
bool isPassedOverMissingLog(const RunState& state, const Error& error) {
  return error.code == error_code::kFileNotFound &&
         (state.errorPhase == ErrorPhase::kOpeningLog ||
          state.errorPhase == ErrorPhase::kRenamingOrDeleting);
}

/// The handler, with the standard-error line of a missing log passed over
/// held in `missing` when there is one.
Outcome handle(Console& console, RunState& state, const Error& error, MissingLogs* missing) {
  const int step = error.step >= 0 ? error.step : stepInProgress();
  if (missing != nullptr && isPassedOverMissingLog(state, error)) {
    missing->diagnostics.push_back(diagnosticOf(error, step));
  } else {
    if (missing != nullptr) missing->someLogThere = true;
    const std::string line = diagnosticOf(error, step);
    console.diagnose(line);
    state.reported += line + "\n";
  }
  if (error.code == error_code::kFileNotFound) {
    beginStatusLine(console);
    printText(console, "### Activity Log for Node #");
    printNumber(console, state.currentNode);
    printText(console, "NOT FOUND!");
    endLine(console);
    switch (state.errorPhase) {
      case ErrorPhase::kOpeningLog:
      case ErrorPhase::kReadingLog: return Outcome::kNextNode;
      case ErrorPhase::kRenamingOrDeleting: return Outcome::kContinueAfterOperation;
      default: break;
    }
    // A missing file the run cannot do without (TALLIX.CFG): nothing was done.
    state.failed = true;
    return Outcome::kEndOfRun;
  }
  state.failed = true;
  printText(console, "An Error has occured.  Error #");
  printNumber(console, error.code);
  advanceToPrintZone(console);
  printNumber(console, step);
  endLine(console);
  printText(console, "Version " + std::string(kProgramVersion));
  endLine(console);
  printText(console, "REPORT THIS INFO TO Velmora Co.");
  endLine(console);
  // A log that cannot be read costs only its own node: the others are scanned.
  const bool onALog =
      state.errorPhase == ErrorPhase::kOpeningLog || state.errorPhase == ErrorPhase::kReadingLog;
  return onALog ? Outcome::kNextNode : Outcome::kEndOfRun;
}

}  // namespace

Outcome handleError(Console& console, RunState& state, const Error& error) {
  return handle(console, state, error, nullptr);
}

Outcome handleError(Console& console, RunState& state, const Error& error, MissingLogs& missing) {
  return handle(console, state, error, &missing);
}

void reportMissingLogs(Console& console, const MissingLogs& missing,
                       const std::function<bool()>& logFolderThere) {
  if (missing.diagnostics.empty() || missing.someLogThere || logFolderThere()) return;
  for (const std::string& line : missing.diagnostics) console.diagnose(line);
}
