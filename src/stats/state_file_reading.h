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
  /// False when the lock file could not be opened or created for lack of
  /// permission (a read-only folder): the file was read without the lock.
  bool locked = false;
};

/// All bytes of the state file at `path`, read at one go while the lock at
/// `lockPath` is held shared, so that no run is writing it meanwhile. Creates
/// nothing but a missing lock file, and writes nothing. Throws `StatsError`
/// when a run holds the lock for longer than `kLockWait`, or when the lock
/// file or the state file cannot be opened or read.
StateFileBytes readStateFileShared(const std::string& path, const std::string& lockPath,
                                   FileSystem& files);
