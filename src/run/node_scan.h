#pragma once

#include "platform/platform.h"
#include "records/config.h"
#include "records/records.h"
#include "scan/spinner.h"
#include "state/state_file.h"

/// Scans node `node`'s log (`scanNode`) and stores what it found: the node's
/// record staged with its new position and counts, the counts as the record
/// could hold them and the counters joined to `totals`, its position to
/// `positions`, and a start of the statistics that a line began stamped in
/// the header. A log that cannot be opened or read throws before anything is
/// stored. Returns whether it stamped a start, so that the run makes its
/// elapsed-minutes estimate again.
bool scanAndStoreNode(const Config& config, RunState& state, StagedStateFile& staged,
                      RunTotals& totals, NodeTable& positions, int node, Spinner& spinner,
                      Platform& platform);
