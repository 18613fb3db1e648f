/*
 * Reads a whole file while a shared lock on a second file is held, and turns file errors into
 * messages that begin with the path concerned. The attempt at the lock comes first, and its
 * outcome decides whether the read goes ahead with the lock, without it, or not at all.
 */
#include "stats/state_file_reading.h"

#include <memory>

#include "errors/error.h"
#include "platform/files.h"
#include "stats/error_text.h"
#include "stats/stats_error.h"

namespace {

std::string wholeFile(const std::string& path, FileSystem& files) {
  return readRemaining(*files.openForReading(path));
}

StatsError fileError(const std::string& path, const Error& error) {
  return StatsError{path + ": " + errorText(error.code)};
}

}  // namespace

StateFileBytes readStateFileShared(const std::string& path, const std::string& lockPath,
                                   FileSystem& files) {
  // Declared outside the try so that the lock is held until the function returns, past the read
  // below.
  std::unique_ptr<HeldLock> lock;
  bool lockMissing = false;
  bool lockRefused = false;
  try {
    lock = files.lock(lockPath, LockKind::kShared, static_cast<int>(kLockWait.count()));
  } catch (const Error& error) {
    // A reader that may not open the lock file still reads: it writes
    // nothing, and the run replaces the state file whole.
    lockMissing = error.code == error_code::kFileNotFound;
    lockRefused = error.code == error_code::kPermissionDenied;
    if (!lockMissing && !lockRefused) throw fileError(lockPath, error);
  }
  // A null lock without an error means that the wait ran out; the flags tell this from the two
  // tolerated errors, which leave it null as well.
  if (!lockMissing && !lockRefused && !lock) {
    throw StatsError{lockPath + ": a run has held the lock for more than " +
                     std::to_string(kLockWait.count()) + " seconds; try again later"};
  }
  try {
    return {wholeFile(path, files), lockRefused};
  } catch (const Error& error) {
    throw fileError(path, error);
  }
}
