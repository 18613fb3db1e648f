#pragma once

#include <string>

#include "config/config.h"
#include "platform/files.h"

inline constexpr const char* kConfigFileName = "TALLIX.CFG";

/// Reads TALLIX.CFG in the current directory, at the steps of its opening and
/// of each line (errors/steps.h). Throws 53 when it is missing and 62 when it
/// has fewer than seven lines.
Config readConfig(FileSystem& files);

/// The number of nodes: the value of line 5 rounded down, at least 1, not capped.
int logCountOf(const Config& config);
