#pragma once

#include <string>

#include "config/config.h"

/// The names of the files under the data directory, built from its prefix as it
/// stands, with no separator put in between.

/// `dataDir` followed directly by "TALLIX.DAT".
inline std::string stateFilePath(const Config& config) { return config.dataDir + "TALLIX.DAT"; }

/// `dataDir` followed directly by "TALLIX.DB": the history by day.
inline std::string historyFilePath(const Config& config) { return config.dataDir + "TALLIX.DB"; }

/// The name of the `number`th copy (from 1) kept of a file found invalid:
/// "TALLIX.DAT.invalid", then "TALLIX.DAT.invalid.2", "TALLIX.DAT.invalid.3", …
inline std::string invalidCopyName(const std::string& path, int number) {
  const std::string first = path + ".invalid";
  return number == 1 ? first : first + "." + std::to_string(number);
}

/// `dataDir` followed directly by "TALLIX.DAT.reset": what a reset with log
/// backup or deletion has still to do, while it renames or deletes the logs.
inline std::string pendingResetPath(const Config& config) {
  return config.dataDir + "TALLIX.DAT.reset";
}

/// `dataDir` followed directly by "TALLIX.LCK": the lock that keeps a run and
/// the readers of the state file from meeting.
inline std::string lockFilePath(const Config& config) { return config.dataDir + "TALLIX.LCK"; }

/// `dataDir` followed by "ACTIVITY." and the node number in decimal digits.
/// The folder the logs stand in: the data directory's prefix up to its last
/// "/" ("/" itself for the root), or the current folder.
inline std::string logFolderOf(const Config& config) {
  const std::size_t slash = config.dataDir.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : config.dataDir.substr(0, slash);
}

inline std::string logFileName(const Config& config, int node) {
  return config.dataDir + "ACTIVITY." + std::to_string(node);
}
