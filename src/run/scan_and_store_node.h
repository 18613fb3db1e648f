#pragma once

#include "config/config.h"
#include "platform/platform.h"
#include "records/records.h"
#include "run/node_scans.h"
#include "run/run_history.h"
#include "scan/spinner.h"
#include "state/state_file.h"

/// Scans node `node`'s log (`scanNode`) and stores what it found: the node's
/// record staged with its new position and counts, the counts as the record
/// could hold them and the counters joined to `totals`, its position to
/// `positions`, and a start of the statistics that a line began stamped in
/// the header. A log that cannot be opened or read throws before anything is
/// stored. Returns whether it stamped a start, so that the run makes its
/// elapsed-minutes estimate again. With `history`, what the history gains
/// from the log goes to it too. With `scans`, the scan is theirs.
bool scanAndStoreNode(const Config& config, RunState& state, StagedStateFile& staged,
                      RunTotals& totals, NodeTable& positions, int node, Spinner& spinner,
                      Platform& platform, RunHistory* history = nullptr,
                      NodeScans* scans = nullptr);

/// What a reading for the history alone makes of a log that no longer holds
/// what the history read of it.
enum class ReplacedLog {
  /// The host or a tool replaced it: read from its first byte.
  kRead,
  /// It may be the successor of one a reset took: left for the history to
  /// read after the reset.
  kLeft,
};

/// Reads node `node`'s log for the history alone, from where the history
/// stands, and silently: what a reset does before it takes the log away, and
/// what a run does for a history begun anew half way through it.
/// Nothing of it is TALLIX.DAT's, and a log that cannot be read costs the
/// history its unread lines; the history's own failures show their line.
void readForHistoryAlone(const Config& config, RunState& state, int node, Platform& platform,
                         RunHistory& history, ReplacedLog replaced);
