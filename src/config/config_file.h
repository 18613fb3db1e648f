#pragma once

#include <string>

#include "platform/files.h"
#include "records/config.h"

struct RunState;


inline constexpr const char* kConfigFileName = "TALLIX.CFG";

/// Reads TALLIX.CFG in the current directory; line k is read at step 10 + k.
/// Throws 53 when it is missing and 62 when it has fewer than seven lines.
Config readConfig(RunState& state, FileSystem& files);

/// The number of nodes: the value of line 5 rounded down, at least 1, not capped.
int logCountOf(const Config& config);
