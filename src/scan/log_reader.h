#pragma once

#include <string>

#include "records/config.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "records/records.h"

/// Reads what node `node`'s log gained since its last scan, classifies every
/// new line, and stores the node's record (steps 53 to 85). A missing log
/// throws 53 while `state.errorPhase` is kOpeningLog.
void scanNode(const Config& config, RunState& state, RunTotals& totals, NodeTable& positions,
              int node, Console& console, Clock& clock);
