#pragma once

#include "platform/files.h"

#include <string>

#include "stats/command_line.h"

/// What tallix-stats prints for `commandLine` (not --help or --version): the
/// whole report, built before anything is printed. Notes for standard error
/// are appended to `notes`, one line each. Throws `StatsError`.
///
/// The state file is the configuration's (TALLIX.CFG in the current folder,
/// or in -C DIR), or the one named on the command line; the nodes are those
/// of the configuration's line 5 when there is a configuration, otherwise
/// every node record the file holds. The lock is the configuration's data
/// directory's TALLIX.LCK, or the one beside a state file named on the
/// command line.
std::string statsOutput(const StatsCommandLine& commandLine, std::string& notes, FileSystem& files);
