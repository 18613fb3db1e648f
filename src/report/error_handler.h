#pragma once

#include "platform/console.h"
#include "errors/error.h"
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

/// Thrown once the handler has reported an error that ends the run, from the
/// places that catch errors for one node or one log; the run then ends quietly.
struct RunEnded {};
