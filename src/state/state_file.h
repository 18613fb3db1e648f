#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/config.h"
#include "platform/platform.h"
#include "records/records.h"

/// The state file TALLIX.DAT under the data directory: record 1 the header,
/// record n + 1 node n. It is read once, when the header is loaded, into a
/// `StagedStateFile`; every change is made there, and the file is replaced at
/// once when the run stores its common data or initialises the statistics, so
/// that it always holds what a whole run left. Each operation holds the step
/// of its work (errors/steps.h) while it may fail; nothing here prints.

/// The header's texts as the run uses them, each with all the bytes of its
/// field.
struct Header {
  std::string lastRunDate;
  std::string lastRunTime;
  std::string startDate;
  std::string startTime;
};

/// The state file as the run will leave it: read when the header is loaded,
/// changed by the node records, the start-date stamp and the common data, and
/// stored at once at the end of the run.
struct StagedStateFile {
  std::string bytes;
  Header header;
};

/// Reads the state file (created empty when missing), loads the header texts
/// and defaults a start date whose month reads 0 to now.
StagedStateFile loadHeader(const Config& config, Platform& platform);

/// A digest (FNV-1a, 64 bits) of what node `node`'s record holds of the node
/// itself: its log's length and read position and its counts, not the common
/// totals that node 1's record holds too. The history notes it to know later
/// whether TALLIX.DAT has stored the node since, or is still as a run found it.
std::uint64_t nodeRecordDigest(const StagedStateFile& staged, int node);

/// Whether a header whose last-run date is `lastRunDate` was written by
/// TALLIX ("-" at its third character).
bool headerIsValid(std::string_view lastRunDate);

/// Whether the state file held nothing but zero bytes (or nothing at all): a
/// file never written, with no statistics to lose.
bool stateFileIsBlank(const StagedStateFile& staged);

/// Copies the state file, with its owner and mode, to dataDir +
/// "TALLIX.DAT.invalid", or ".invalid.2", ".invalid.3", …, the first name that
/// is free, and returns that name.
std::string keepInvalidStateFile(const Config& config, FileSystem& files);

/// A new header with today as start and last run, and zeroed records for
/// nodes 1 to `logCount`, stored at once.
void initialiseStateFile(const Config& config, StagedStateFile& staged, int logCount,
                         Platform& platform);

/// The same new state file, written beside TALLIX.DAT and flushed, but not put
/// in its place: TALLIX.DAT keeps the old statistics until
/// `FileSystem::commitLeftoverReplacement` puts this one there, in this run
/// or a later one. A reset has it prepared before it touches any log, so that
/// a full disk stops it before anything is changed.
void prepareInitialisedStateFile(const Config& config, StagedStateFile& staged, int logCount,
                                 Platform& platform);

/// Loads nodes 1 to `state.logCount` into `totals` and `positions`, and the
/// common totals from node 1's record, with `state.currentNode` at the node
/// being loaded. A single scanned node beyond `logCount` gets its position
/// loaded too, but its counts are not added.
void loadNodeRecords(const StagedStateFile& staged, RunState& state, RunTotals& totals,
                     NodeTable& positions);

/// Stages node `node`'s position and its stored counts plus `tallies`.
/// Returns how much each stored count grew: the tallies as the 16-bit fields
/// could hold them.
NodeTallies storeNodeRecord(StagedStateFile& staged, int node, const NodePosition& position,
                            const NodeTallies& tallies);

/// Stages `startDate` (mm-dd-yyyy) at 00:00:00 as the start of the
/// statistics; the run makes its elapsed-minutes estimate again afterwards.
void stampStartDate(StagedStateFile& staged, Clock& clock, std::string_view startDate);

/// Holds the six counters (minutes, doors, new users, uploads, downloads,
/// messages) to what their 16-bit fields keep, so that the display file shows
/// what the next run will load.
void holdCountersToStoredRange(RunTotals& totals);

/// Opens the replacement that `updateCommonData` stores the state file into.
std::unique_ptr<Replacement> replaceStateFile(const Config& config, FileSystem& files);

/// Stages the last-run time in the header and the common totals in node 1's
/// record, and stores the state file at once into `replacement`.
void updateCommonData(StagedStateFile& staged, const RunTotals& totals, Clock& clock,
                      Replacement& replacement);
