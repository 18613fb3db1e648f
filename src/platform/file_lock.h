#pragma once

#include <chrono>
#include <string>

/// The operating system's advisory lock (flock) on a lock file that is created
/// empty when missing and is never written or deleted. The lock belongs to the
/// open file, so a process that dies releases it. A run takes it exclusive; a
/// reader of the state file takes it shared.
class FileLock {
 public:
  enum class Mode { kShared, kExclusive };

  /// Opens `path`, creating it empty when missing, and waits up to `wait` for
  /// the lock in `mode`. Throws `Error` when the file cannot be created or
  /// opened (a folder in its place as well); a lock still held by another
  /// holder when the time is up is not an error: `held()` then says false.
  FileLock(const std::string& path, Mode mode, std::chrono::milliseconds wait);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  /// Whether the lock was had before the time ran out.
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};
