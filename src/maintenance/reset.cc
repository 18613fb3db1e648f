#include "maintenance/reset.h"

#include <string>

#include "errors/error.h"
#include "platform/files.h"
#include "records/file_names.h"
#include "report/console_lines.h"
#include "report/error_handler.h"
#include "state/state_file.h"

namespace {

/// `backupPrefix` + "ABAK" + month and day of today + "." + node.
std::string backupName(const Config& config, Clock& clock, int node) {
  std::string today = clock.dateText();
  return config.backupPrefix + "ABAK" + today.substr(0, 2) + today.substr(3, 2) + "." +
         std::to_string(node);
}

/// Renames or deletes one log; a missing log is reported and passed over, any
/// other failure ends the run before the statistics are reset.
template <typename Operation>
void onOneLog(RunState& state, Console& console, MissingLogs& missing, int step,
              Operation operation) {
  state.errorPhase = ErrorPhase::kRenamingOrDeleting;
  state.step = step;
  try {
    operation();
    missing.someLogThere = true;
  } catch (const Error& error) {
    if (handleError(console, state, error, missing) != Outcome::kContinueAfterOperation) {
      throw RunEnded{};
    }
  }
  state.errorPhase = ErrorPhase::kNone;
}

}  // namespace

void externalReset(const Config& config, RunState& state, Platform& platform) {
  state.step = 1000;
  initialiseStateFile(config, state, platform);
  state.step = 1001;
}

void resetWithLogBackup(const Config& config, RunState& state, Platform& platform) {
  Console& console = platform.console;
  state.step = 2000;
  MissingLogs missing;
  for (state.currentNode = 1; state.currentNode <= state.logCount; ++state.currentNode) {
    state.step = 2001;
    std::string log = logFileName(config, state.currentNode);
    std::string backup = backupName(config, platform.clock, state.currentNode);
    state.step = 2002;
    beginStatusLine(console);
    printText(console, "Renaming ");
    printText(console, log);
    printText(console, " to ");
    printText(console, backup);
    endLine(console);
    onOneLog(state, console, missing, 2004,
             [&] { platform.files.renameWithoutReplacing(log, backup); });
    state.step = 2005;
  }
  reportMissingLogs(console, missing);
  state.step = 2006;
  initialiseStateFile(config, state, platform);
  state.step = 2007;
}

void resetWithLogDeletion(const Config& config, RunState& state, Platform& platform) {
  Console& console = platform.console;
  state.step = 3000;
  MissingLogs missing;
  for (state.currentNode = 1; state.currentNode <= state.logCount; ++state.currentNode) {
    state.step = 3001;
    std::string log = logFileName(config, state.currentNode);
    state.step = 3002;
    beginStatusLine(console);
    printText(console, "Deleting ");
    printText(console, log);
    endLine(console);
    onOneLog(state, console, missing, 3003, [&] { platform.files.remove(log); });
    state.step = 3004;
  }
  reportMissingLogs(console, missing);
  state.step = 3005;
  initialiseStateFile(config, state, platform);
  state.step = 3006;
}
