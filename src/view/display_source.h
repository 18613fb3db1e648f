#pragma once

#include <string>

#include "platform/files.h"
#include "screen/screen.h"

/// The name that stands for standard input in place of a display file.
inline constexpr const char* kStandardInputName = "-";

/// The screen that the display file at `path` shows, or the one read from
/// standard input for "-" (a pipe as well as a file). Throws `Error` when it
/// cannot be read.
Screen readDisplayFile(const std::string& path, FileSystem& files);
