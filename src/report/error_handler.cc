#include "report/error_handler.h"

#include "report/console_lines.h"

Outcome handleError(Console& console, const RunState& state, const Error& error) {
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
      default: return Outcome::kEndOfRun;
    }
  }
  printText(console, "An Error has occured.  Error #");
  printNumber(console, error.code);
  advanceToPrintZone(console);
  printNumber(console, error.step >= 0 ? error.step : state.step);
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
