// The history's database files on the operating system: opened once through
// the guarded open, so that every later read, write and lock is of the file
// that was checked, and locked with open file description locks on the bytes
// SQLite's own builds lock, so that the sqlite3 shell and TALLIX's programs
// keep out of each other's way, and two connections of one process too.

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "errors/error.h"
#include "platform/durable_writes.h"
#include "platform/error_codes.h"
#include "platform/files.h"
#include "platform/guarded_open.h"

namespace {

/// The bytes of the lock, as every build of SQLite places them: one that a
/// writer takes while it waits for the readers to go, one for the writer,
/// and a range the readers share.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kReservedByte = kPendingByte + 1;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;

class PosixDatabaseFile final : public DatabaseFile {
 public:
  PosixDatabaseFile(GuardedFile opened, bool created, std::string path)
      : folder_(std::move(opened.folder)),
        fd_(std::move(opened.file)),
        nameUnflushed_(created),
        path_(std::move(path)) {}

  std::size_t readAt(char* buffer, std::size_t size, std::int64_t offset) override {
    std::size_t got = 0;
    while (got < size) {
      const ssize_t n = ::pread(fd_.get(), buffer + got, size - got, offset + got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throwSystemError(errno, FileOperation::kRead, path_);
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return got;
  }

  void writeAt(std::string_view bytes, std::int64_t offset) override {
    std::size_t put = 0;
    while (put < bytes.size()) {
      const ssize_t n = ::pwrite(fd_.get(), bytes.data() + put, bytes.size() - put, offset + put);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throwSystemError(errno, FileOperation::kWrite, path_);
      put += static_cast<std::size_t>(n);
    }
  }

  void truncate(std::int64_t size) override {
    if (::ftruncate(fd_.get(), size) != 0) throwSystemError(errno, FileOperation::kWrite, path_);
  }

  void sync() override {
    flushToDisk(fd_.get(), path_);
    // A journal whose name a power loss takes would leave a half-written
    // database nothing to roll back from.
    if (nameUnflushed_) {
      flushFolder(folder_.get(), path_);
      nameUnflushed_ = false;
    }
  }

  std::int64_t size() override {
    struct stat info;
    if (::fstat(fd_.get(), &info) != 0) throwSystemError(errno, FileOperation::kLength, path_);
    return info.st_size;
  }

  bool lock(DatabaseLock level) override {
    if (level <= level_) return true;
    if (level == DatabaseLock::kShared) {
      // The pending byte, read-locked for a moment, keeps new readers out
      // while a writer waits for the readers there are to go.
      if (!setLock(F_RDLCK, kPendingByte, 1)) return false;
      const bool shared = setLock(F_RDLCK, kSharedFirst, kSharedSize);
      setLock(F_UNLCK, kPendingByte, 1);
      if (!shared) return false;
      level_ = level;
      return true;
    }
    if (level == DatabaseLock::kReserved) {
      if (!setLock(F_WRLCK, kReservedByte, 1)) return false;
      level_ = level;
      return true;
    }
    if (level_ < DatabaseLock::kPending) {
      if (!setLock(F_WRLCK, kPendingByte, 1)) return false;
      level_ = DatabaseLock::kPending;
    }
    if (level == DatabaseLock::kExclusive) {
      if (!setLock(F_WRLCK, kSharedFirst, kSharedSize)) return false;
      level_ = level;
    }
    return true;
  }

  void unlock(DatabaseLock level) override {
    if (level >= level_) return;
    if (level == DatabaseLock::kShared) {
      if (level_ == DatabaseLock::kExclusive) setLock(F_RDLCK, kSharedFirst, kSharedSize);
      setLock(F_UNLCK, kPendingByte, 2);  // the pending and the reserved byte
    } else {
      setLock(F_UNLCK, 0, 0);  // every byte
    }
    level_ = level;
  }

  bool reservedByAnyone() override {
    if (level_ >= DatabaseLock::kReserved) return true;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kReservedByte;
    probe.l_len = 1;
    if (::fcntl(fd_.get(), F_OFD_GETLK, &probe) != 0) {
      throwSystemError(errno, FileOperation::kLock, path_);
    }
    return probe.l_type != F_UNLCK;
  }

 private:
  /// False when another holder's lock is in the way; any other failure throws.
  bool setLock(short type, off_t start, off_t length) {
    struct flock request {};
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = start;
    request.l_len = length;
    for (;;) {
      if (::fcntl(fd_.get(), F_OFD_SETLK, &request) == 0) return true;
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EACCES) return false;
      throwSystemError(errno, FileOperation::kLock, path_);
    }
  }

  Descriptor folder_;
  Descriptor fd_;
  bool nameUnflushed_;
  std::string path_;
  DatabaseLock level_ = DatabaseLock::kNone;
};

}  // namespace

std::unique_ptr<DatabaseFile> PosixFileSystem::openDatabaseFile(const std::string& path,
                                                                DatabaseFileAccess access,
                                                                const std::string& accessOf) {
  const int flags = access == DatabaseFileAccess::kReadOnly ? O_RDONLY : O_RDWR;
  const WhenMissing whenMissing =
      access == DatabaseFileAccess::kCreate ? WhenMissing::kCreate : WhenMissing::kFail;
  // A journal holds the database's pages: it is for the same eyes. Made
  // with room for its owner alone, it is given the database's owner and mode
  // before anything is written to it.
  GuardedFile opened = openGuarded(path, flags, whenMissing, FileOperation::kOpen,
                                   accessOf.empty() ? kNewFileMode : 0600);
  if (!S_ISREG(opened.info.st_mode)) throwRefusal(FileOperation::kOpen, path, "not a regular file");
  const bool created = opened.created;
  if (created && !accessOf.empty()) {
    const GuardedFile like =
        openGuarded(accessOf, O_PATH, WhenMissing::kReport, FileOperation::kOpen);
    if (like.file.get() >= 0) takeAccessOf(opened.file.get(), like.info);
  } else if (created) {
    giveModelsAccess(opened.folder.get(), opened.file.get());
  }
  const int fd = opened.file.get();
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::make_unique<PosixDatabaseFile>(std::move(opened), created, path);
}
