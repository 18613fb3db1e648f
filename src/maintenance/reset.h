#pragma once

#include <functional>
#include <optional>

#include "maintenance/pending_reset.h"

#include "config/config.h"
#include "platform/platform.h"
#include "records/records.h"

/// The resets that rename or delete the logs. The run prepares the new state
/// file beside TALLIX.DAT first (`prepareInitialisedStateFile`); the reset
/// writes a record of what it has still to do (`pendingResetPath`) before it
/// touches the first log, and puts the new state file in place when it has
/// done its work with the logs. An error that ends the run before any log was
/// renamed or deleted leaves the state file and the logs untouched; once a log
/// is renamed or deleted, the reset is finished by the next run if this one is
/// cut off or ends with an error, so that no run counts a new log from an old
/// position or keeps the old totals.

/// What else starts over with the logs, at the two instants of a reset where
/// it may, so that a reset cut off anywhere is finished, and one cut off
/// before its record was whole dropped, with everything else.
struct ResetHooks {
  /// Once the record of the reset is whole and before its first log is
  /// renamed or deleted; again by each run that goes on with a reset cut off,
  /// which may have taken some of the logs (`logsStillThere`).
  std::function<void(const PendingReset&)> beforeTheLogs;
  /// Once every log is renamed, deleted or found missing, and the record says
  /// so, before the new state file goes in place; again by a run that finishes
  /// a reset cut off after that.
  std::function<void(const PendingReset&)> afterTheLogs;
};

/// Renames the logs of nodes 1 to `state.logCount` to their dated backup names.
void resetWithLogBackup(const Config& config, RunState& state, Platform& platform,
                        const ResetHooks& hooks = {});
/// Deletes the logs of nodes 1 to `state.logCount`.
void resetWithLogDeletion(const Config& config, RunState& state, Platform& platform,
                          const ResetHooks& hooks = {});

/// Finishes a reset with log backup or deletion that an earlier run began and
/// did not finish: renames or deletes the logs it had not reached, then puts
/// its new state file in place. Without one, clears away what a replacement of
/// TALLIX.DAT that was cut off left beside it. Returns the reset it finished,
/// if any. Called with the data directory's lock held, before the header is
/// loaded.
std::optional<PendingReset> finishCutOffReset(const Config& config, RunState& state,
                                              Platform& platform, const ResetHooks& hooks = {});
