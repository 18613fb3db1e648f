#pragma once

#include <string>

#include "platform/platform.h"
#include "records/config.h"
#include "records/records.h"
#include "scan/spinner.h"

/// What the scan of one node's log found, for the run to store.
struct NodeScan {
  /// Lines were read to the log's end: only then does anything of it count,
  /// and the rest of this record is to be stored.
  bool readLines = false;
  /// Where the log stands now: its length when opened, and the position of
  /// the first byte not read.
  NodePosition position;
  /// The node's counts, to be added to its record.
  NodeTallies tallies;
  /// The run's totals with the log's counters and date range added; its
  /// counts join them once the node's record says what it could hold.
  RunTotals totals;
  /// The start of the statistics (mm-dd-yyyy) that a line of the log began;
  /// empty when none did.
  std::string startDate;
};

/// Reads what node `node`'s log gained since `stored`, the position its
/// record holds, and classifies every new line onto a copy of `totals`,
/// with its console status lines and the spinner's turns. A log that cannot
/// be opened throws while `state.errorPhase` is kOpeningLog, one that cannot
/// be read while it is kReadingLog; either way nothing of it counts.
NodeScan scanNode(const Config& config, RunState& state, const RunTotals& totals,
                  const NodePosition& stored, int node, Spinner& spinner, Platform& platform);
