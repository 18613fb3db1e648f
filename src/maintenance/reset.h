#pragma once

#include "platform/platform.h"
#include "records/config.h"
#include "records/records.h"

/// The three resets. Each initialises the state file when it has done its work
/// with the logs; an error that ends the run leaves the state file untouched.

/// Leaves the logs alone (steps 1000 to 1001).
void externalReset(const Config& config, RunState& state, Platform& platform);
/// Renames every node's log to its dated backup name (steps 2000 to 2007).
void resetWithLogBackup(const Config& config, RunState& state, Platform& platform);
/// Deletes every node's log (steps 3000 to 3006).
void resetWithLogDeletion(const Config& config, RunState& state, Platform& platform);
