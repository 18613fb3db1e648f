#pragma once

#include <chrono>
#include <string>

/// The operating system's advisory lock (flock) on a lock file that a run
/// creates empty when missing and that is never written or deleted. The lock
/// belongs to the open file, so a process that dies releases it. A run takes
/// it exclusive; a reader of the state file takes it shared.
class FileLock {
 public:
  enum class Mode { kShared, kExclusive };

  /// Opens `path` and waits up to `wait` for the lock in `mode`; an exclusive
  /// lock creates a missing file empty, a shared one creates nothing. Throws
  /// `Error` when the file is missing for a shared lock (53), cannot be
  /// created or opened, or is not a regular file or is a link refused (75); a
  /// lock still held by another holder when the time is up is not an error:
  /// `held()` then says false.
  FileLock(const std::string& path, Mode mode, std::chrono::milliseconds wait);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  /// Whether the lock was had before the time ran out.
  bool held() const { return held_; }
  /// Whether the lock file was made empty by this lock.
  bool created() const { return created_; }
  /// The lock file's open descriptor, owned by this lock.
  int descriptor() const { return fd_; }

 private:
  int fd_ = -1;
  bool held_ = false;
  bool created_ = false;
};
