#pragma once

#include <string_view>

#include "platform/platform.h"

/// One run of TALLIX, from the banner to the end, on the given command tail
/// (the arguments joined by single blanks). Every path ends here normally:
/// errors are reported on the console, never passed to the caller. Returns
/// whether the run failed: it showed an error report or the too-many-logs
/// message, an error ended it before its work, or it did nothing for a lock
/// another run held past the wait or a node number no log can have. The
/// scan may use up to `jobs` threads; its results are those of one.
bool runTallix(std::string_view commandTail, Platform& platform, int jobs = 1);

/// The usage screen: the switches and the node number, twelve lines.
void printUsageScreen(Console& console);
