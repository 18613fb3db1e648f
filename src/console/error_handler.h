#pragma once

#include <functional>
#include <string>
#include <vector>

#include "errors/error.h"
#include "platform/console.h"
#include "records/records.h"

/// How the run goes on after an error.
enum class Outcome {
  kNextNode,                ///< the scan goes on with the next node
  kContinueAfterOperation,  ///< a reset goes on after the failed rename or delete
  kEndOfRun,                ///< every open file is closed and the run ends
};

/// The one error handler: prints the not-found line for a missing file or the
/// three-line error report for everything else, and says how the run goes on.
/// Marks the run as failed unless the error was a missing file passed over.
Outcome handleError(Console& console, RunState& state, const Error& error);

/// The standard-error lines of the logs that a loop over the nodes (the scan,
/// a reset) found missing, held until the loop knows whether any was there.
struct MissingLogs {
  std::vector<std::string> diagnostics;
  /// A node of the loop had its log: opened, or failing for another reason.
  bool someLogThere = false;
};

/// `handleError` for an error on one node of a loop: a missing log that the
/// loop passes over is held in `missing` instead of said on standard error.
Outcome handleError(Console& console, RunState& state, const Error& error, MissingLogs& missing);

/// Says the held lines on standard error when none of the loop's logs was
/// there and their folder is not there either (`logFolderThere`, asked only
/// then): the data directory is wrong. A node that has no log yet, and a board whose logs are
/// all still to come (a new board, one just reset), stay off standard error,
/// which cron mails at every run.
void reportMissingLogs(Console& console, const MissingLogs& missing,
                       const std::function<bool()>& logFolderThere);

/// Thrown once the handler has reported an error that ends the run, from the
/// places that catch errors for one node or one log; the run then ends quietly.
struct RunEnded {};
