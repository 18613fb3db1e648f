#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "records/config.h"
#include "records/records.h"

/// The state file TALLIX.DAT under the data directory: record 1 the header,
/// record n + 1 node n. It is read once, when the header is loaded, into
/// `state.stagedStateFile`; every change is made there, and the file is
/// replaced at once when the run stores its common data or initialises the
/// statistics, so that it always holds what a whole run left. Each operation
/// sets `state.step` to its own step numbers before what may fail.

/// Reads the state file (created empty when missing) into
/// `state.stagedStateFile`, loads the header texts and defaults a start date
/// whose month reads 0 to now (steps 23 to 25).
void loadHeader(const Config& config, RunState& state, Platform& platform);

/// Whether the loaded header was written by TALLIX ("-" at the third
/// character of `lastRunDate`).
bool headerIsValid(const RunState& state);

/// Whether the state file held nothing but zero bytes (or nothing at all): a
/// file never written, with no statistics to lose.
bool stateFileIsBlank(const RunState& state);

/// Copies the state file, with its owner and mode, to dataDir +
/// "TALLIX.DAT.invalid", or ".invalid.2", ".invalid.3", …, the first name that
/// is free, and returns that name (step 1000).
std::string keepInvalidStateFile(const Config& config, RunState& state, FileSystem& files);

/// A new header with today as start and last run, and zeroed records for
/// nodes 1 to `state.logCount`, stored at once (steps 4000 to 4009).
void initialiseStateFile(const Config& config, RunState& state, Platform& platform);

/// The same new state file, written beside TALLIX.DAT and flushed, but not put
/// in its place: TALLIX.DAT keeps the old statistics until
/// `FileSystem::commitLeftoverReplacement` puts this one there, in this run
/// or a later one. A reset prepares it before it touches any log, so that a
/// full disk stops it before anything is changed.
void prepareInitialisedStateFile(const Config& config, RunState& state, Platform& platform);

/// Loads nodes 1 to `logCount` into `totals` and `positions`, and the common
/// totals from node 1's record (steps 41 to 52). A scanned node beyond
/// `logCount` gets its position loaded too, but its counts are not added.
void loadNodeRecords(RunState& state, RunTotals& totals, NodeTable& positions);

/// Stages node `node`'s position and its stored counts plus `tallies`
/// (steps 77 to 81). Returns how much each stored count grew: the tallies as
/// the 16-bit fields could hold them.
NodeTallies storeNodeRecord(RunState& state, int node, const NodePosition& position,
                            const NodeTallies& tallies);

/// Stages `startDate` (mm-dd-yyyy) at 00:00:00 as the start of the statistics
/// (step 4017); the run makes its elapsed-minutes estimate again afterwards.
void stampStartDate(RunState& state, Clock& clock, std::string_view startDate);

/// Holds the six counters (minutes, doors, new users, uploads, downloads,
/// messages) to what their 16-bit fields keep, so that the display file shows
/// what the next run will load.
void holdCountersToStoredRange(RunTotals& totals);

/// Stages the last-run time in the header and the common totals in node 1's
/// record, with its console status line, and stores the state file at once
/// (steps 97 to 101).
void updateCommonData(const Config& config, RunState& state, const RunTotals& totals,
                      Platform& platform);
