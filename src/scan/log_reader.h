#pragma once

#include <string>

#include "records/config.h"
#include "platform/platform.h"
#include "records/records.h"

/// Reads what node `node`'s log gained since its last scan, classifies every
/// new line, and stages the node's record (steps 53 to 85). Only a log read to
/// its end counts: the new lines join `totals` and `positions` then. A log
/// that cannot be opened throws while `state.errorPhase` is kOpeningLog, one
/// that cannot be read while it is kReadingLog. Returns true when a line of
/// the log began the date range and stamped a new start of the statistics, so
/// that the run makes its elapsed-minutes estimate again.
bool scanNode(const Config& config, RunState& state, RunTotals& totals, NodeTable& positions,
              int node, Platform& platform);
