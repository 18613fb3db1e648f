#pragma once

#include <cerrno>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"

/// Files in memory, for tests: a map of paths to their bytes and a set of
/// folders (the current folder, "", always exists). It can be told to make any
/// operation fail with a system error number, which it turns into the
/// program's error code through the same table as the real files.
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
  std::unique_ptr<InputFile> openForReading(const std::string& path) override;
  /// The file `kStandardInput` of `files`, made by the test.
  std::unique_ptr<InputFile> openStandardInput() override;
  static constexpr const char* kStandardInput = "<standard input>";
  std::unique_ptr<InputFile> openLog(const std::string& path) override;
  std::string readOrCreate(const std::string& path) override;
  std::unique_ptr<DatabaseFile> openDatabaseFile(const std::string& path,
                                                 DatabaseFileAccess access) override;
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
  std::map<FileOperation, int> counts_;
  std::vector<Operation> journal_;
};
