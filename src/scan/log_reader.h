#pragma once

#include <string>

#include "config/config.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "run/records.h"

/// `dataDir` followed by "ACTIVITY." and the node number.
std::string logFileName(const Config& config, int node);

/// Reads what node `node`'s log gained since its last scan, classifies every
/// new line, and stores the node's record (steps 53 to 85). A missing log
/// throws 53 while `state.errorPhase` is kOpeningLog.
void scanNode(const Config& config, RunState& state, RunTotals& totals, NodeTable& positions,
              int node, Console& console, Clock& clock);
