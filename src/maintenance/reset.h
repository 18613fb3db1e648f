#pragma once

#include "platform/platform.h"
#include "records/config.h"
#include "records/records.h"

/// The three resets. Each initialises the state file when it has done its work
/// with the logs; an error that ends the run before any log was renamed or
/// deleted leaves the state file and the logs untouched.
///
/// A reset with log backup or deletion writes the new state file beside
/// TALLIX.DAT, with a record of what it has still to do
/// (`pendingResetPath`), before it touches the first log; once a log is
/// renamed or deleted, the reset is finished by the next run if this one is
/// cut off or ends with an error, so that no run counts a new log from an old
/// position or keeps the old totals.

/// Leaves the logs alone (steps 1000 to 1001).
void externalReset(const Config& config, RunState& state, Platform& platform);
/// Renames every node's log to its dated backup name (steps 2000 to 2007).
void resetWithLogBackup(const Config& config, RunState& state, Platform& platform);
/// Deletes every node's log (steps 3000 to 3006).
void resetWithLogDeletion(const Config& config, RunState& state, Platform& platform);

/// Finishes a reset with log backup or deletion that an earlier run began and
/// did not finish: renames or deletes the logs it had not reached, then puts
/// its new state file in place. Without one, clears away what a replacement of
/// TALLIX.DAT that was cut off left beside it. Returns whether it finished a
/// reset. Called with the data directory's lock held, before the header is
/// loaded.
bool finishCutOffReset(const Config& config, RunState& state, Platform& platform);
