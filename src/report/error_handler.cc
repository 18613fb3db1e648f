#include "report/error_handler.h"

#include <string>

#include "report/console_lines.h"

namespace {

/// What a code means, for a failure that carries no detail of its own.
std::string meaningOf(int code, int step) {
  switch (code) {
    case error_code::kIllegalValue: return "a value out of range (a damaged date in TALLIX.DAT?)";
    case error_code::kInputPastEnd:
      if (step >= 11 && step <= 17) {
        return "TALLIX.CFG ends before line " + std::to_string(step - 10) + " of 7";
      }
      return "a file ended too soon";
    case error_code::kOutOfMemory: return "out of memory";
    case error_code::kPathAccess: return "a file could not be used";
    default: return "the run failed";
  }
}

/// The line for standard error: what was being done, on which file, why,
/// and the numbers of the report.
void diagnose(Console& console, const Error& error, int step) {
  const std::string what = error.detail.empty() ? meaningOf(error.code, step) : error.detail;
  console.diagnose("tallix: " + what + " (error " + std::to_string(error.code) + ", step " +
                   std::to_string(step) + ")");
}

}  // namespace

Outcome handleError(Console& console, RunState& state, const Error& error) {
  const int step = error.step >= 0 ? error.step : state.step;
  diagnose(console, error, step);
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
  printText(console, "Version 1.4");
  endLine(console);
  printText(console, "REPORT THIS INFO TO Velmora Co.");
  endLine(console);
  // A log that cannot be read costs only its own node: the others are scanned.
  const bool onALog = state.errorPhase == ErrorPhase::kOpeningLog ||
                      state.errorPhase == ErrorPhase::kReadingLog;
  return onALog ? Outcome::kNextNode : Outcome::kEndOfRun;
}
