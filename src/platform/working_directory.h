#pragma once

#include <string>

/// Makes `path` the current directory, so that names relative to it (the
/// configuration file, a data directory of "") resolve there. Throws `Error`
/// when the folder is missing or cannot be entered.
void changeDirectory(const std::string& path);
