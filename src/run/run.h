#pragma once

#include <string_view>

#include "platform/platform.h"

/// One run of TALLIX, from the banner to the end, on the given command tail
/// (the arguments joined by single blanks). Every path ends here normally:
/// errors are reported on the console, never passed to the caller.
void runTallix(std::string_view commandTail, Platform& platform);

/// The usage screen: the switches and the node number, twelve lines.
void printUsageScreen(Console& console);
