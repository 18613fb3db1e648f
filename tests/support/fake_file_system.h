#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"

/// Files in memory, for tests: a map of paths to their bytes and a set of
/// folders (the current folder, "", always exists). It can be told to make any
/// operation fail with a system error number, which it turns into the
/// program's error code through the same table as the real files. It also
/// remembers what a power cut would leave: the bytes each file had when it
/// was last flushed, and only the names whose making, moving or removal was
/// flushed; it can cut the power at any point where the real files flush.
class FakeFileSystem final : public FileSystem {
 public:
  std::map<std::string, std::string> files;
  std::set<std::string> folders;
  /// Paths that exist but are not regular files (a FIFO, a device).
  std::set<std::string> specialFiles;
  /// Lengths that files report instead of their size (a log past 2 GiB).
  std::map<std::string, std::int64_t> reportedLengths;
  /// Lock paths another process holds.
  std::set<std::string> heldElsewhere;
  /// Whether renames can refuse to replace in one call; when not, they go
  /// through a second name.
  bool renamesRefuseToReplace = true;

  /// Makes the `nth` operation of kind `operation` from now on (counted from
  /// 1, over every path that contains `pathPart`) fail with `systemError`.
  void failOn(FileOperation operation, int systemError, std::string pathPart = "", int nth = 1);
  /// Takes everything there is now as on the disk, as it is before a run.
  void settle() { durable_ = files; }
  /// Cuts the power at the `nth` point from now on (counted from 1) where
  /// the real files would flush something to stable storage, before that
  /// flush: every file goes back to what was flushed of it, and every
  /// operation after it fails, as in a process whose machine went dark.
  void cutPowerAtSync(int nth) { cutAt_ = syncPoints_ + nth; }
  /// The points so far where the real files flush.
  int syncPoints() const { return syncPoints_; }
  bool powerWasCut() const { return dark_; }
  /// The machine starts again: the files are what the cut left.
  void powerOn() {
    dark_ = false;
    cutAt_ = 0;
  }
  /// Where the real files flush: counts the point, and cuts the power there
  /// when told to. What the flush makes durable is applied after it.
  void syncPoint();
  /// What a flush of `path` makes durable: its bytes as they are now, or its
  /// going when it is gone.
  void madeDurable(const std::string& path);

  /// Forgets every failure armed and not yet met.
  void disarm() { failures_.clear(); }
  /// How many operations of this kind were made so far.
  int operationsMade(FileOperation operation) const;
  /// One operation as the fake saw it.
  struct Operation {
    FileOperation kind;
    std::string path;
    /// The system error the operation met, 0 when it succeeded.
    int systemError = 0;
  };
  /// Every operation so far, in order.
  const std::vector<Operation>& journal() const { return journal_; }

  bool entryExists(const std::string& path) const override { return exists(path); }
  std::string nameAsWritten(const std::string& path) override;
  /// The fake's files have no change time: their bytes stand for it.
  std::optional<std::string> changeStampOf(const std::string& path) const override {
    const auto file = files.find(path);
    if (file == files.end()) return std::nullopt;
    return std::to_string(file->second.size()) + " " +
           std::to_string(std::hash<std::string>{}(file->second));
  }
  std::unique_ptr<InputFile> openForReading(const std::string& path) override;
  /// The file `kStandardInput` of `files`, made by the test.
  std::unique_ptr<InputFile> openStandardInput() override;
  static constexpr const char* kStandardInput = "<standard input>";
  std::unique_ptr<InputFile> openLog(const std::string& path) override;
  std::string readOrCreate(const std::string& path) override;
  std::unique_ptr<DatabaseFile> openDatabaseFile(const std::string& path, DatabaseFileAccess access,
                                                 const std::string& accessOf = {}) override;
  std::unique_ptr<Replacement> replace(const std::string& path) override;
  void discardLeftoverReplacement(const std::string& path) override;
  void commitLeftoverReplacement(const std::string& path) override;
  void overwrite(const std::string& path, std::string_view bytes) override;
  void createNew(const std::string& path, std::string_view bytes) override;
  void copyToNew(const std::string& from, const std::string& to) override;
  std::unique_ptr<HeldLock> lock(const std::string& path, LockKind kind, int waitSeconds) override;
  void renameWithoutReplacing(const std::string& from, const std::string& to) override;
  void remove(const std::string& path) override;
  void link(const std::string& from, const std::string& to) override;

  /// Counts an operation and throws when it was told to fail (public for the
  /// fake's open files).
  void operate(FileOperation operation, const std::string& path);
  [[noreturn]] void failWith(int systemError, FileOperation operation, const std::string& path);
  bool folderExists(const std::string& folder) const;
  /// The folder part of a path, "" for a bare name.
  static std::string folderOf(const std::string& path);
  bool exists(const std::string& path) const;
  /// Where a kept replacement of `path` waits to be put in place.
  static std::string leftoverOf(const std::string& path) { return path + ".tallix-new"; }

  /// The database locks held on one path, by their holders (open files).
  struct DatabaseLocks {
    std::set<const void*> shared;
    const void* reserved = nullptr;
    const void* pending = nullptr;
    const void* exclusive = nullptr;
  };
  DatabaseLocks& databaseLocksOf(const std::string& path) { return databaseLocks_[path]; }

 private:
  std::map<std::string, DatabaseLocks> databaseLocks_;
  struct Failure {
    FileOperation operation;
    int systemError;
    std::string pathPart;
    int remaining;
  };
  std::vector<Failure> failures_;
  std::map<std::string, std::string> durable_;
  int syncPoints_ = 0;
  int cutAt_ = 0;
  bool dark_ = false;
  std::map<FileOperation, int> counts_;
  std::vector<Operation> journal_;
};
