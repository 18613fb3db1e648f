#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error_codes.h"

/// File access, behind one narrow interface so that tests can make any
/// operation fail. Every failure throws `Error` with the code of `errorCodeOf`;
/// nothing is checked beforehand. The BBS host may read and write the logs and
/// the display file while they are open; runs of TALLIX keep out of each other's
/// way through the lock on the data directory's TALLIX.LCK. The folders are
/// taken to be shared: a symbolic link in a file's place, or in the place of a
/// folder on its way, is followed only when the running user, the owner of the
/// folder that holds it or root made it (others are refused with 75), and no
/// open waits on a FIFO or a device.

/// What tells one file from another while both exist: its device and inode.
/// A number is used again once its file is gone.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// A file opened for reading only: the configuration file or an activity log.
class InputFile {
 public:
  virtual ~InputFile() = default;
  /// Which file this is; nothing where the file system cannot tell.
  virtual std::optional<FileIdentity> identity() { return std::nullopt; }
  /// The current length in bytes.
  virtual std::int64_t length() = 0;
  /// Moves the read position to the 0-based byte offset.
  virtual void seek(std::int64_t offset) = 0;
  /// Reads up to `size` bytes at the read position; returns 0 at the end.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  /// Reads up to `size` bytes at the 0-based `offset`, leaving the read
  /// position alone, so that several threads may read one open file at once;
  /// returns 0 at the end. A file that cannot do so seeks and reads, which
  /// only one thread at a time may do.
  virtual std::size_t readAt(char* buffer, std::size_t size, std::int64_t offset) {
    seek(offset);
    return read(buffer, size);
  }
};

/// Every byte from `file`'s read position to its end.
std::string readRemaining(InputFile& file);

/// A file being written beside its name. `commit` flushes it to stable storage
/// and puts it in the name's place at once, so that readers see the old file or
/// the new one, never a part; until then the old file stays as it was. One that
/// is destroyed uncommitted is removed. A name that is a symbolic link allowed
/// has its target replaced; the new file keeps the old one's owner and mode. A
/// character device is written in place, and so is a FIFO that a program holds
/// open for reading; a FIFO that none reads, a folder or anything else is 75.
class Replacement {
 public:
  virtual ~Replacement() = default;
  virtual void write(std::string_view bytes) = 0;
  virtual void commit() = 0;
  /// Flushes the new file and its name to stable storage and leaves it beside
  /// the name when this is destroyed uncommitted, for
  /// `FileSystem::commitLeftoverReplacement` to put in place later, maybe in
  /// a later run.
  virtual void keep() = 0;
};

/// The levels of SQLite's lock on a database file, in its order: readers
/// hold it shared, the writer reserved while it changes pages in its cache,
/// pending while it waits for the readers to go, exclusive while it writes.
enum class DatabaseLock { kNone, kShared, kReserved, kPending, kExclusive };

/// A file the history's database keeps (TALLIX.DB, its journal), read and
/// written at any offset. The lock is SQLite's, one per open file: connections
/// of one process meet under it as those of two processes do.
class DatabaseFile {
 public:
  virtual ~DatabaseFile() = default;
  /// Reads up to `size` bytes at `offset`; fewer only at the end of the file.
  virtual std::size_t readAt(char* buffer, std::size_t size, std::int64_t offset) = 0;
  virtual void writeAt(std::string_view bytes, std::int64_t offset) = 0;
  virtual void truncate(std::int64_t size) = 0;
  /// Flushes what was written to stable storage; the first flush of a file
  /// the open created flushes its name in its folder too.
  virtual void sync() = 0;
  virtual std::int64_t size() = 0;
  /// Raises this file's lock to `level`; false, with the lock as it was or
  /// pending, when another holder's lock keeps it out.
  virtual bool lock(DatabaseLock level) = 0;
  /// Lowers it to `level`, shared or none.
  virtual void unlock(DatabaseLock level) = 0;
  /// Whether any holder, this one included, has the lock reserved or higher.
  virtual bool reservedByAnyone() = 0;
};

enum class DatabaseFileAccess {
  kReadOnly,
  kReadWrite,
  kCreate,  ///< read and written, created empty when missing
};

/// A lock held until it is destroyed (or the process ends, however it ends).
class HeldLock {
 public:
  virtual ~HeldLock() = default;
};

enum class LockKind { kShared, kExclusive };

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// Whether something is at `path` (a link is something, wherever it leads).
  virtual bool entryExists(const std::string& path) const = 0;
  /// What changes whenever the file at `path` is written by anyone: its
  /// size, the system's change time and the file's identity, as one text;
  /// nothing when there is no file.
  virtual std::optional<std::string> changeStampOf(const std::string& path) const = 0;
  /// The name a log was written under: `path` where something stands there;
  /// otherwise the one entry of its folder whose name differs from it only
  /// in case (a log a DOS program wrote as activity.1); `path` when there is
  /// none. Two such entries are 75, naming both.
  virtual std::string nameAsWritten(const std::string& path) = 0;

  /// A text file to read from its start (the configuration file); one that is
  /// not a regular file is 75.
  virtual std::unique_ptr<InputFile> openForReading(const std::string& path) = 0;
  /// The process's standard input (a pipe, a terminal or a file), to read
  /// from where it stands to its end.
  virtual std::unique_ptr<InputFile> openStandardInput() = 0;
  /// The length of the regular file at `path`, found with one look, where
  /// the file itself is no symbolic link, the running user may read it by
  /// its mode and the folders on the way pass the rule for links; nothing
  /// where it is anything else, missing, or the look fails: the caller then
  /// opens it the whole way, which says why. A run with nothing new in a log
  /// need not open it.
  virtual std::optional<std::int64_t> plainFileLength(const std::string& path) {
    (void)path;
    return std::nullopt;
  }
  /// An activity log, read-only while the host may go on appending to it. A
  /// log that is not a regular file (a folder, a FIFO, a device) is refused
  /// with 75 without waiting on it or reading it.
  virtual std::unique_ptr<InputFile> openLog(const std::string& path) = 0;
  /// Every byte of a regular file, which is created empty when it is missing
  /// (the state file); anything else in its place is 75.
  virtual std::string readOrCreate(const std::string& path) = 0;
  /// A file of the history's database: a regular file, under the same rule
  /// for links as every file here, never waited on (75 for anything else);
  /// a missing one is 53 unless `access` creates it, with the owner and mode
  /// of the file `accessOf` where one is named (a journal, the database's).
  virtual std::unique_ptr<DatabaseFile> openDatabaseFile(const std::string& path,
                                                         DatabaseFileAccess access,
                                                         const std::string& accessOf = {}) = 0;
  /// Begins the replacement of `path`.
  virtual std::unique_ptr<Replacement> replace(const std::string& path) = 0;
  /// Removes what a replacement of `path` that was cut off (a killed run)
  /// left beside it, if anything.
  virtual void discardLeftoverReplacement(const std::string& path) = 0;
  /// Puts what a kept replacement of `path` left beside it in the name's
  /// place at once; 53 when there is none.
  virtual void commitLeftoverReplacement(const std::string& path) = 0;
  /// Writes `bytes` over the start of the existing file `path`, in place and
  /// flushed to stable storage: a record of TALLIX's own written again at
  /// its length needs no new space on a full disk.
  virtual void overwrite(const std::string& path, std::string_view bytes) = 0;
  /// Writes a new file `path` holding `bytes`, flushed to stable storage;
  /// never replaces an existing file (58 when it exists).
  virtual void createNew(const std::string& path, std::string_view bytes) = 0;
  /// Writes a new file `to` holding what the regular file `from` holds now,
  /// with `from`'s owner and mode, flushed; never replaces an existing file
  /// (58 when it exists).
  virtual void copyToNew(const std::string& from, const std::string& to) = 0;
  /// Takes the lock on the regular file `path` (never written), waiting up to
  /// `waitSeconds` for another holder to let go; nullptr when it is still held
  /// by then. An exclusive lock creates a missing lock file empty; a shared
  /// one, a reader's, creates nothing: a missing lock file is 53.
  virtual std::unique_ptr<HeldLock> lock(const std::string& path, LockKind kind,
                                         int waitSeconds) = 0;
  /// Renames `from` to `to` within one file system, the new name and the
  /// old one's going flushed to stable storage; never replaces an existing
  /// `to` (58 when it exists).
  virtual void renameWithoutReplacing(const std::string& from, const std::string& to) = 0;
  /// Deletes a file, its name's going flushed to stable storage.
  virtual void remove(const std::string& path) = 0;
  /// Gives the file `from` the second name `to`, flushed to stable storage;
  /// 58 when `to` exists.
  virtual void link(const std::string& from, const std::string& to) = 0;
  /// From now on a file this file system creates in the folder of `model`
  /// (TALLIX.DAT) takes `model`'s owner, group and mode, less the execute
  /// bits, where the system lets it: a run as root leaves files that the
  /// BBS's user can go on writing. While `model` is missing nothing changes.
  virtual void newFilesLike(const std::string& model) { (void)model; }
};

/// The rename of a file system that cannot refuse to replace in one call: a
/// second name fails on an existing one, and the old name goes once the new
/// one stands.
void renameByLinking(FileSystem& files, const std::string& from, const std::string& to);

/// The operating system's files.
class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem();
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  bool entryExists(const std::string& path) const override;
  std::optional<std::string> changeStampOf(const std::string& path) const override;
  std::string nameAsWritten(const std::string& path) override;
  std::unique_ptr<InputFile> openForReading(const std::string& path) override;
  std::unique_ptr<InputFile> openStandardInput() override;
  std::optional<std::int64_t> plainFileLength(const std::string& path) override;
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
  void newFilesLike(const std::string& model) override { model_ = model; }

 private:
  /// Gives `fd`, a file just created in the folder `folder` (a descriptor),
  /// the access of the model of new files when it stands in that folder.
  void giveModelsAccess(int folder, int fd) const;

  std::string model_;
  /// The folders `plainFileLength` looks in, and who looks.
  struct Looks;
  std::unique_ptr<Looks> looks_;
};
