#pragma once

#include <chrono>
#include <string>

#include "platform/files.h"

/// The only place where tallix-stats reads the state file.

/// How long a reader waits for a run that holds the lock: a run is one short
/// pass, so a lock held longer than this belongs to a run that is stuck.
inline constexpr std::chrono::seconds kLockWait{10};

struct StateFileBytes {
  std::string bytes;
  /// True when the lock file exists but may not be opened (permission
  /// refused): the file was read without the lock.
  bool lockRefused = false;
};

/// All bytes of the state file at `path`, read at one go while the lock at
/// `lockPath` is held shared, so that no run is replacing it meanwhile; with
/// no lock file there, it is read without one (a run replaces the file whole).
/// Creates and writes nothing. Throws `StatsError` when a run holds the lock
/// for longer than `kLockWait`, when the lock file is not a regular file or is
/// a link refused, or when the state file cannot be opened or read.
StateFileBytes readStateFileShared(const std::string& path, const std::string& lockPath,
                                   FileSystem& files);
