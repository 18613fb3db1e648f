#pragma once

#include "platform/files.h"

#include <string>

#include "days/day.h"
#include "stats/command_line.h"
#include "stats/text_output.h"

/// Writes what tallix-stats prints for `commandLine` (not --help or
/// --version) to `print`, or to the file -o or --png names: the events as
/// they are read from the history, every other form once it is whole. Notes
/// for standard error are appended to `notes`, one line each, before the
/// form's text reaches `print`. Throws `StatsError`.
///
/// The state file is the configuration's (TALLIX.CFG in the current folder,
/// or in -C DIR), or the one named on the command line; the nodes are those
/// of the configuration's line 5 when there is a configuration, otherwise
/// every node record the file holds. The lock is the configuration's data
/// directory's TALLIX.LCK, or the one beside a state file named on the
/// command line.
void writeStatsOutput(const StatsCommandLine& commandLine, std::string& notes, FileSystem& files,
                      const TextSink& print);

/// Today's day by the system clock. Throws `StatsError` when the clock's
/// date is no day.
Day systemToday();
