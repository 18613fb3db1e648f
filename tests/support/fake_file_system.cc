/*
 * Keeps files as strings in a map and imitates disk operations on them, with failures and power
 * cuts on demand. The open-file classes hold a reference to the fake and a path, so reads and
 * writes go to the shared `files` map and the fake must outlive them. An operation first passes
 * through `operate`, which counts it, journals it and may throw. Those that flush then call
 * `syncPoint`, where the power may go, and call `madeDurable` only once that returns. That order
 * decides what a cut leaves behind, so a new flushing operation has to follow it.
 */
#include "support/fake_file_system.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "errors/error.h"
#include "platform/error_codes.h"

namespace {

class FakeInputFile final : public InputFile {
 public:
  FakeInputFile(FakeFileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}

  std::int64_t length() override {
    files_.operate(FileOperation::kLength, path_);
    // A test can claim a huge length here without holding that many bytes; `read` still stops at
    // the real content.
    if (auto it = files_.reportedLengths.find(path_); it != files_.reportedLengths.end()) {
      return it->second;
    }
    return static_cast<std::int64_t>(bytes().size());
  }
  // Counts as a read, so an armed read failure can be met here before any bytes are asked for. The
  // offset is not checked: past the end, the next `read` gives 0.
  void seek(std::int64_t offset) override {
    files_.operate(FileOperation::kRead, path_);
    position_ = static_cast<std::size_t>(offset);
  }
  std::size_t read(char* buffer, std::size_t size) override {
    files_.operate(FileOperation::kRead, path_);
    const std::string& content = bytes();
    if (position_ >= content.size()) return 0;
    const std::size_t got = std::min(size, content.size() - position_);
    std::memcpy(buffer, content.data() + position_, got);
    position_ += got;
    return got;
  }

 private:
  /// The file as it stands now: a test may append to it while it is open.
  const std::string& bytes() { return files_.files[path_]; }

  FakeFileSystem& files_;
  std::string path_;
  std::size_t position_ = 0;
};

// Collects the new content apart from `files`. Until `commit` or `keep` runs, the target keeps its
// old bytes, and a replacement that is simply dropped leaves no trace.
class FakeReplacement final : public Replacement {
 public:
  FakeReplacement(FakeFileSystem& files, std::string path)
      : files_(files), path_(std::move(path)) {}

  void write(std::string_view bytes) override {
    files_.operate(FileOperation::kWrite, path_);
    written_.append(bytes);
  }
  void commit() override {
    files_.operate(FileOperation::kFlush, path_);
    files_.operate(FileOperation::kRename, path_);
    // Comes before the map changes: a cut here throws, so the old content stays and the new is
    // lost as a whole, never half of each.
    files_.syncPoint();
    files_.files[path_] = written_;
    files_.files.erase(FakeFileSystem::leftoverOf(path_));
    files_.madeDurable(path_);
    files_.madeDurable(FakeFileSystem::leftoverOf(path_));
  }
  // Stores the content under the leftover name and makes it durable there, with the target
  // untouched. `commitLeftoverReplacement` can put it in place later, and
  // `discardLeftoverReplacement` can drop it.
  void keep() override {
    files_.operate(FileOperation::kFlush, path_);
    files_.syncPoint();
    files_.files[FakeFileSystem::leftoverOf(path_)] = written_;
    files_.madeDurable(FakeFileSystem::leftoverOf(path_));
  }

 private:
  FakeFileSystem& files_;
  std::string path_;
  std::string written_;
};

class FakeLock final : public HeldLock {};

/// A database file in the fake's map, locked as SQLite's files are: the
/// fake's connections meet under the same rules as real ones.
class FakeDatabaseFile final : public DatabaseFile {
 public:
  FakeDatabaseFile(FakeFileSystem& files, std::string path)
      : files_(files), path_(std::move(path)) {}
  // Calls `release` rather than `unlock`, because `unlock` goes through `operate`, which may
  // throw, and an exception leaving a destructor ends the process. It also keeps the lock table
  // from holding a pointer to a destroyed file.
  ~FakeDatabaseFile() override { release(DatabaseLock::kNone); }

  // Gives fewer bytes than asked for near the end: with 10 bytes in the file, 5 asked for at
  // offset 8 give 2, and offset 10 gives 0.
  std::size_t readAt(char* buffer, std::size_t size, std::int64_t offset) override {
    files_.operate(FileOperation::kRead, path_);
    const std::string& content = bytes();
    const auto at = static_cast<std::size_t>(offset);
    if (at >= content.size()) return 0;
    const std::size_t got = std::min(size, content.size() - at);
    std::memcpy(buffer, content.data() + at, got);
    return got;
  }
  void writeAt(std::string_view data, std::int64_t offset) override {
    files_.operate(FileOperation::kWrite, path_);
    std::string& content = bytes();
    const auto at = static_cast<std::size_t>(offset);
    // Writing past the end fills the gap with zero bytes: 2 bytes at offset 6 of a 4-byte file
    // make it 8 long, with bytes 4 and 5 zero. Other connections see the change at once, but a
    // power cut forgets it until `sync`.
    if (content.size() < at + data.size()) content.resize(at + data.size());
    content.replace(at, data.size(), data);
  }
  void truncate(std::int64_t size) override {
    files_.operate(FileOperation::kWrite, path_);
    std::string& content = bytes();
    // The minimum lets the file only shrink; a size beyond the end changes nothing.
    content.resize(std::min(content.size(), static_cast<std::size_t>(size)));
  }
  void sync() override {
    files_.operate(FileOperation::kFlush, path_);
    files_.syncPoint();
    files_.madeDurable(path_);
  }
  std::int64_t size() override {
    files_.operate(FileOperation::kLength, path_);
    return static_cast<std::int64_t>(bytes().size());
  }

  // Climbs the lock levels and gives false, without throwing, when another holder is in the way.
  // The holder's own entries never block it, so a refused call can be repeated.
  bool lock(DatabaseLock level) override {
    files_.operate(FileOperation::kLock, path_);
    if (level <= level_) return true;
    FakeFileSystem::DatabaseLocks& locks = files_.databaseLocksOf(path_);
    const auto other = [this](const void* holder) { return holder != nullptr && holder != this; };
    if (level == DatabaseLock::kShared) {
      // A pending lock already turns new readers away, so a waiting writer is not held off by a
      // stream of them. A reserved one does not: readers and one coming writer can share the file.
      if (other(locks.pending) || other(locks.exclusive)) return false;
      locks.shared.insert(this);
    } else if (level == DatabaseLock::kReserved) {
      if (other(locks.reserved) || other(locks.pending) || other(locks.exclusive)) return false;
      locks.reserved = this;
    } else {
      if (other(locks.pending) || other(locks.exclusive)) return false;
      locks.pending = this;
      // Recorded before the readers are counted, because the pending lock stays held even when the
      // exclusive one is refused.
      level_ = DatabaseLock::kPending;
      if (level == DatabaseLock::kExclusive) {
        // Only this file's own shared lock may remain. With one other reader the set holds 2,
        // which is more than 1, so the answer is false; once that reader leaves, the next try
        // succeeds.
        if (locks.shared.size() > (locks.shared.contains(this) ? 1u : 0u)) return false;
        locks.exclusive = this;
      }
    }
    level_ = level;
    return true;
  }
  void unlock(DatabaseLock level) override {
    files_.operate(FileOperation::kLock, path_);
    release(level);
  }
  // Counts this file's own lock as well as those of others.
  bool reservedByAnyone() override {
    files_.operate(FileOperation::kLock, path_);
    const FakeFileSystem::DatabaseLocks& locks = files_.databaseLocksOf(path_);
    return locks.reserved != nullptr || locks.pending != nullptr || locks.exclusive != nullptr;
  }

 private:
  std::string& bytes() { return files_.files[path_]; }

  // Gives up everything above shared, and the shared lock too when `level` is `kNone`. Going from
  // exclusive to shared clears three holders and keeps the entry in `shared`. The minimum keeps a
  // call from ever raising the level.
  void release(DatabaseLock level) {
    FakeFileSystem::DatabaseLocks& locks = files_.databaseLocksOf(path_);
    const auto drop = [this](const void*& holder) {
      if (holder == this) holder = nullptr;
    };
    drop(locks.exclusive);
    drop(locks.pending);
    drop(locks.reserved);
    if (level == DatabaseLock::kNone) locks.shared.erase(this);
    level_ = std::min(level_, level);
  }

  FakeFileSystem& files_;
  std::string path_;
  DatabaseLock level_ = DatabaseLock::kNone;
};

}  // namespace

void FakeFileSystem::failOn(FileOperation operation, int systemError, std::string pathPart,
                            int nth) {
  // Failures add up, each with its own countdown, so several can be armed at once.
  failures_.push_back({operation, systemError, std::move(pathPart), nth});
}

int FakeFileSystem::operationsMade(FileOperation operation) const {
  auto it = counts_.find(operation);
  return it == counts_.end() ? 0 : it->second;
}

void FakeFileSystem::syncPoint() {
  if (dark_) failWith(EIO, FileOperation::kFlush, "");
  // The count starts at 1 here, so a `cutAt_` of 0 never matches and means no cut is planned.
  if (++syncPoints_ != cutAt_) return;
  // Every folder was flushed as far as the names in `durable_` go.
  files = durable_;
  dark_ = true;
  failWith(EIO, FileOperation::kFlush, "");
}

// Copies one path only, so unflushed changes to other files are still lost in a cut.
void FakeFileSystem::madeDurable(const std::string& path) {
  if (auto file = files.find(path); file != files.end()) {
    durable_[path] = file->second;
  } else {
    durable_.erase(path);
  }
}

void FakeFileSystem::operate(FileOperation operation, const std::string& path) {
  // After a cut, operations fail before they are counted or journalled.
  if (dark_) failWith(EIO, operation, path);
  ++counts_[operation];
  journal_.push_back({operation, path});
  for (Failure& failure : failures_) {
    if (failure.operation != operation || failure.remaining <= 0) continue;
    if (path.find(failure.pathPart) == std::string::npos) continue;
    // With `nth` 3, two matching operations lower the count to 1 and pass, and the third brings it
    // to 0 and throws. At 0 the failure is spent, and the check above skips it from then on.
    if (--failure.remaining == 0) failWith(failure.systemError, operation, path);
  }
}

void FakeFileSystem::failWith(int systemError, FileOperation operation, const std::string& path) {
  // Marks the operation `operate` has just journalled, which is why callers go through `operate`
  // before they report a missing file themselves.
  if (!journal_.empty()) journal_.back().systemError = systemError;
  // The system's reason, as the real files give it, for the history's reports.
  throw Error{errorCodeOf(systemError, operation, folderExists(folderOf(path))), -1,
              "cannot use " + path + ": " + std::strerror(systemError)};
}

std::string FakeFileSystem::folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

bool FakeFileSystem::folderExists(const std::string& folder) const {
  // Only the exact name counts: "data/sub" needs its own entry in `folders`, whether or not "data"
  // has one.
  return folder.empty() || folder == "." || folders.contains(folder);
}

bool FakeFileSystem::exists(const std::string& path) const {
  return files.contains(path) || folders.contains(path) || specialFiles.contains(path);
}

std::unique_ptr<InputFile> FakeFileSystem::openForReading(const std::string& path) {
  operate(FileOperation::kOpen, path);
  if (folders.contains(path)) throw Error{error_code::kPathAccess};
  if (!files.contains(path)) failWith(ENOENT, FileOperation::kOpen, path);
  return std::make_unique<FakeInputFile>(*this, path);
}

std::unique_ptr<InputFile> FakeFileSystem::openStandardInput() {
  return openForReading(kStandardInput);
}

std::unique_ptr<InputFile> FakeFileSystem::openLog(const std::string& path) {
  operate(FileOperation::kOpen, path);
  if (folders.contains(path) || specialFiles.contains(path)) throw Error{error_code::kPathAccess};
  if (!files.contains(path)) failWith(ENOENT, FileOperation::kOpen, path);
  return std::make_unique<FakeInputFile>(*this, path);
}

std::string FakeFileSystem::readOrCreate(const std::string& path) {
  operate(FileOperation::kOpen, path);
  if (!folderExists(folderOf(path))) failWith(ENOENT, FileOperation::kOpen, path);
  if (folders.contains(path)) throw Error{error_code::kPathAccess};
  operate(FileOperation::kRead, path);
  // The lookup itself creates a missing file, empty. Nothing is flushed here, so a power cut can
  // take the new file away again.
  return files[path];
}

std::unique_ptr<DatabaseFile> FakeFileSystem::openDatabaseFile(const std::string& path,
                                                               DatabaseFileAccess access,
                                                               const std::string&) {
  operate(FileOperation::kOpen, path);
  if (!folderExists(folderOf(path))) failWith(ENOENT, FileOperation::kOpen, path);
  if (folders.contains(path) || specialFiles.contains(path)) throw Error{error_code::kPathAccess};
  if (!files.contains(path)) {
    if (access != DatabaseFileAccess::kCreate) failWith(ENOENT, FileOperation::kOpen, path);
    // Creates the empty file in `files` only; its name becomes durable with the first `sync`.
    files[path];
  }
  return std::make_unique<FakeDatabaseFile>(*this, path);
}

std::unique_ptr<Replacement> FakeFileSystem::replace(const std::string& path) {
  operate(FileOperation::kOpen, path);
  if (!folderExists(folderOf(path))) failWith(ENOENT, FileOperation::kOpen, path);
  if (folders.contains(path)) failWith(EISDIR, FileOperation::kOpen, path);
  return std::make_unique<FakeReplacement>(*this, path);
}

void FakeFileSystem::discardLeftoverReplacement(const std::string& path) {
  // Makes no operation, so it cannot be told to fail. In the dark it must leave the files alone,
  // since they are what the cut left. The durable copy stays, so a later cut brings the leftover
  // back.
  if (!dark_) files.erase(leftoverOf(path));
}

void FakeFileSystem::commitLeftoverReplacement(const std::string& path) {
  operate(FileOperation::kRename, path);
  auto leftover = files.find(leftoverOf(path));
  if (leftover == files.end()) failWith(ENOENT, FileOperation::kRename, path);
  // A cut replaces the whole map and would leave `leftover` dangling, but `syncPoint` then throws,
  // so the iterator is not used again.
  syncPoint();
  files[path] = std::move(leftover->second);
  files.erase(leftoverOf(path));
  madeDurable(path);
  madeDurable(leftoverOf(path));
}

void FakeFileSystem::overwrite(const std::string& path, std::string_view bytes) {
  operate(FileOperation::kWrite, path);
  auto file = files.find(path);
  if (file == files.end()) failWith(ENOENT, FileOperation::kOpen, path);
  operate(FileOperation::kFlush, path);
  syncPoint();
  // Writes over the start and keeps any longer tail: "XY" over "abcde" gives "XYcde". Bytes longer
  // than the file extend it.
  file->second.replace(0, std::min(bytes.size(), file->second.size()), bytes);
  madeDurable(path);
}

void FakeFileSystem::createNew(const std::string& path, std::string_view bytes) {
  operate(FileOperation::kOpen, path);
  if (!folderExists(folderOf(path))) failWith(ENOENT, FileOperation::kOpen, path);
  if (exists(path)) failWith(EEXIST, FileOperation::kOpen, path);
  operate(FileOperation::kWrite, path);
  operate(FileOperation::kFlush, path);
  syncPoint();
  files[path] = std::string(bytes);
  madeDurable(path);
}

void FakeFileSystem::copyToNew(const std::string& from, const std::string& to) {
  operate(FileOperation::kOpen, from);
  if (!files.contains(from)) failWith(ENOENT, FileOperation::kOpen, from);
  operate(FileOperation::kRead, from);
  // Adds an open, a write and a flush on `to` to the open and read on `from`, so the second open
  // of a copy is the target's. The view into `files[from]` stays valid while `to` is inserted, as
  // map entries do not move.
  createNew(to, files[from]);
}

std::unique_ptr<HeldLock> FakeFileSystem::lock(const std::string& path, LockKind kind, int) {
  operate(FileOperation::kLock, path);
  if (!folderExists(folderOf(path))) failWith(ENOENT, FileOperation::kLock, path);
  if (folders.contains(path) || specialFiles.contains(path)) throw Error{error_code::kPathAccess};
  // A reader creates nothing.
  if (kind == LockKind::kShared && !files.contains(path)) {
    failWith(ENOENT, FileOperation::kLock, path);
  }
  // Only `heldElsewhere` makes a lock busy: two locks taken through the fake do not exclude each
  // other. The wait time is ignored, and null comes back at once.
  if (heldElsewhere.contains(path)) return nullptr;
  files.try_emplace(path);
  return std::make_unique<FakeLock>();
}

void FakeFileSystem::renameWithoutReplacing(const std::string& from, const std::string& to) {
  if (!renamesRefuseToReplace) return renameByLinking(*this, from, to);
  operate(FileOperation::kRename, from);
  if (!files.contains(from)) failWith(ENOENT, FileOperation::kRename, from);
  if (!folderExists(folderOf(to))) failWith(ENOENT, FileOperation::kRename, to);
  if (exists(to)) failWith(EEXIST, FileOperation::kRename, from);
  // All checks come before this point and both names change after it, so a cut leaves the file
  // under its old name alone.
  syncPoint();
  files[to] = std::move(files[from]);
  files.erase(from);
  madeDurable(to);
  madeDurable(from);
}

void FakeFileSystem::remove(const std::string& path) {
  operate(FileOperation::kRemove, path);
  if (!files.contains(path)) failWith(ENOENT, FileOperation::kRemove, path);
  syncPoint();
  files.erase(path);
  madeDurable(path);
}

void FakeFileSystem::link(const std::string& from, const std::string& to) {
  operate(FileOperation::kRename, from);
  if (!files.contains(from)) failWith(ENOENT, FileOperation::kRename, from);
  if (!folderExists(folderOf(to))) failWith(ENOENT, FileOperation::kRename, to);
  if (exists(to)) failWith(EEXIST, FileOperation::kRename, from);
  syncPoint();
  // The two names get separate copies of the bytes, so a later write to one does not show in the
  // other. It counts as a rename, so failures armed for renames are met here too.
  files[to] = files[from];
  madeDurable(to);
}

// Looks for a file whose last name part differs only in case; the folder part must match exactly.
// For "data/activity.1" the folder is "data/", and a stored "data/ACTIVITY.1" is returned. With no
// match the path comes back unchanged, and two or more are refused rather than one being picked.
std::string FakeFileSystem::nameAsWritten(const std::string& path) {
  if (exists(path)) return path;
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = path.substr(folder.size());
  std::vector<std::string> matches;
  for (const auto& [file, bytes] : files) {
    if (file.size() != path.size() || !file.starts_with(folder)) continue;
    if (::strcasecmp(file.c_str() + folder.size(), name.c_str()) == 0) matches.push_back(file);
  }
  if (matches.empty()) return path;
  if (matches.size() > 1) {
    throwRefusal(FileOperation::kOpen, path,
                 matches[0].substr(folder.size()) + " and " + matches[1].substr(folder.size()) +
                     " differ from it only in case");
  }
  return matches.front();
}
