#pragma once

#include <string>
#include <string_view>

#include "records/config.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "records/records.h"

/// The state file TALLIX.DAT under the data directory: record 1 the header,
/// record n + 1 node n. Every operation opens the file, works and closes it
/// again; each sets `state.step` to its own step numbers before what may fail.

/// A new header with today as start and last run, and zeroed records for
/// nodes 1 to `state.logCount` (steps 4000 to 4017).
void initialiseStateFile(const Config& config, RunState& state, Clock& clock);

/// Loads the header texts into `state` and defaults a start date whose month
/// reads 0 to now (steps 23 to 25).
void loadHeader(const Config& config, RunState& state, Clock& clock);

/// Whether the loaded header was written by the system ("-" at the third
/// character of `lastRunDate`).
bool headerIsValid(const RunState& state);

/// Loads nodes 1 to `logCount` into `totals` and `positions`, and the common
/// totals from node 1's record (steps 41 to 52). A scanned node beyond
/// `logCount` gets its position loaded too, but its counts are not added.
void loadNodeRecords(const Config& config, RunState& state, RunTotals& totals,
                     NodeTable& positions);

/// Writes node `node`'s position and adds `tallies` to its stored counts
/// (steps 77 to 81).
void storeNodeRecord(const Config& config, RunState& state, int node,
                     const NodeTable& positions, const NodeTallies& tallies);

/// Records `startDate` (mm-dd-yyyy) at 00:00:00 as the start of the statistics
/// (step 4017); the run makes its elapsed-minutes estimate again afterwards.
void stampStartDate(const Config& config, RunState& state, Clock& clock,
                    std::string_view startDate);

/// The last-run time in the header and the common totals in node 1's record,
/// with its console status line (steps 97 to 101).
void updateCommonData(const Config& config, RunState& state, const RunTotals& totals,
                      Clock& clock, Console& console);
