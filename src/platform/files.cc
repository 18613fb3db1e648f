#include "platform/files.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "errors/error.h"
#include "platform/file_lock.h"

namespace {

/// What a replacement of a file is written as until it takes the file's place.
constexpr std::string_view kReplacementSuffix = ".tallix-new";

std::string parentOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool isDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

const char* verbOf(FileOperation operation) {
  switch (operation) {
    case FileOperation::kOpen: return "open";
    case FileOperation::kRead: return "read";
    case FileOperation::kWrite: return "write";
    case FileOperation::kRename: return "rename";
    case FileOperation::kRemove: return "delete";
    case FileOperation::kLength: return "measure";
    case FileOperation::kFlush: return "flush";
    case FileOperation::kLock: return "lock";
  }
  return "use";
}

/// "cannot open TALLIX.CFG in /bbs: No such file or directory": a relative
/// name is told with the folder it was looked for in.
std::string detailOf(int systemError, FileOperation operation, const std::string& path) {
  std::string where = path;
  if (!path.starts_with('/')) {
    char folder[PATH_MAX];
    if (::getcwd(folder, sizeof folder) != nullptr) where += std::string(" in ") + folder;
  }
  return std::string("cannot ") + verbOf(operation) + " " + where + ": " + std::strerror(systemError);
}

[[noreturn]] void failWith(int systemError, FileOperation operation, const std::string& path) {
  throw Error{errorCodeOf(systemError, operation, isDirectory(parentOf(path))), -1,
              detailOf(systemError, operation, path)};
}

[[noreturn]] void fail(FileOperation operation, const std::string& path) {
  failWith(errno, operation, path);
}

/// A descriptor closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

void writeAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      fail(FileOperation::kWrite, path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void flushToDisk(int fd, const std::string& path) {
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) fail(FileOperation::kFlush, path);
}

/// Makes a rename or a new name in `folder` survive a power loss.
void flushFolder(const std::string& folder) {
  Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) fail(FileOperation::kFlush, folder);
  flushToDisk(fd.get(), folder);
}

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  std::int64_t length() override {
    struct stat info;
    if (::fstat(fd_.get(), &info) != 0) fail(FileOperation::kLength, path_);
    return info.st_size;
  }

  void seek(std::int64_t offset) override {
    if (::lseek(fd_.get(), offset, SEEK_SET) < 0) fail(FileOperation::kRead, path_);
  }

  std::size_t read(char* buffer, std::size_t size) override {
    for (;;) {
      ssize_t got = ::read(fd_.get(), buffer, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) fail(FileOperation::kRead, path_);
    }
  }

 private:
  Descriptor fd_;
  std::string path_;
};

/// The file a name stands for: a symbolic link's final target, so that a
/// replacement takes the target's place and the link stays.
std::string finalTarget(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  // A link to a file not made yet: its target, read relative to the link.
  char target[PATH_MAX];
  ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
  if (length <= 0) return path;
  std::string text(target, static_cast<std::size_t>(length));
  if (text.front() == '/') return text;
  return parentOf(path) + "/" + text;
}

class PosixReplacement final : public Replacement {
 public:
  explicit PosixReplacement(const std::string& path) : target_(finalTarget(path)) {
    struct stat old;
    const bool exists = ::stat(target_.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
      // A device or a FIFO cannot be put in place; it takes the bytes itself.
      fd_.reset(::open(target_.c_str(), O_WRONLY | O_CLOEXEC));
      if (fd_.get() < 0) fail(FileOperation::kOpen, target_);
      inPlace_ = true;
      return;
    }
    temporary_ = target_ + std::string(kReplacementSuffix);
    ::unlink(temporary_.c_str());
    fd_.reset(::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd_.get() < 0) fail(FileOperation::kOpen, target_);
    if (exists) {
      // Owner and mode as before; a change of owner only root may make, and
      // without it the mode alone is still kept.
      if (::fchown(fd_.get(), old.st_uid, old.st_gid) != 0) { /* not ours to give away */ }
      ::fchmod(fd_.get(), old.st_mode & 07777);
    }
  }

  ~PosixReplacement() override {
    fd_.reset();
    if (!temporary_.empty() && !committed_ && !kept_) ::unlink(temporary_.c_str());
  }

  void write(std::string_view bytes) override { writeAll(fd_.get(), bytes, target_); }

  void commit() override {
    if (inPlace_) {
      int fd = fd_.release();
      if (::close(fd) != 0 && errno != EINTR) fail(FileOperation::kFlush, target_);
      committed_ = true;
      return;
    }
    flushToDisk(fd_.get(), target_);
    int fd = fd_.release();
    if (::close(fd) != 0 && errno != EINTR) fail(FileOperation::kFlush, target_);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(FileOperation::kRename, target_);
    committed_ = true;
    flushFolder(parentOf(target_));
  }

  void keep() override {
    if (!inPlace_) {
      flushToDisk(fd_.get(), target_);
      flushFolder(parentOf(target_));
    }
    kept_ = true;
  }

 private:
  std::string target_;
  std::string temporary_;
  Descriptor fd_;
  bool inPlace_ = false;
  bool committed_ = false;
  bool kept_ = false;
};

class PosixLock final : public HeldLock {
 public:
  PosixLock(const std::string& path, LockKind kind, int waitSeconds)
      : lock_(path, kind == LockKind::kShared ? FileLock::Mode::kShared : FileLock::Mode::kExclusive,
              std::chrono::seconds(waitSeconds)) {}
  bool held() const { return lock_.held(); }

 private:
  FileLock lock_;
};

}  // namespace

int errorCodeOf(int systemError, FileOperation operation, bool parentIsDirectory) {
  namespace code = error_code;
  const bool changesNames = operation == FileOperation::kRename ||
                            operation == FileOperation::kRemove;
  switch (systemError) {
    case ENOENT:
      // A deletion in a folder that is not there finds no log to delete.
      if (operation == FileOperation::kRemove) return code::kFileNotFound;
      return parentIsDirectory ? code::kFileNotFound : code::kPathNotFound;
    case ENOTDIR:
      return code::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return changesNames ? code::kPathAccess : code::kPermissionDenied;
    case EISDIR:
      return code::kPathAccess;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return code::kDiskFull;
    case EMFILE:
    case ENFILE:
      return code::kTooManyFiles;
    case EIO:
    case ENXIO:
    case ENODEV:
      return code::kDeviceFailure;
    case ENAMETOOLONG:
    case EILSEQ:
    case ELOOP:
      return code::kBadFileName;
    case EEXIST:
    case ENOTEMPTY:
      return code::kFileExists;
    case EXDEV:
      return code::kRenameAcrossDisks;
    case ENOMEM:
      return code::kOutOfMemory;
    default:
      switch (operation) {
        case FileOperation::kRename: return code::kIllegalValue;
        case FileOperation::kRead:
        case FileOperation::kWrite:
        case FileOperation::kFlush: return code::kDeviceFailure;
        default: return code::kPathAccess;
      }
  }
}

int errorCodeOf(int systemError, FileOperation operation, const std::string& path) {
  return errorCodeOf(systemError, operation, isDirectory(parentOf(path)));
}

std::string readRemaining(InputFile& file) {
  std::string bytes;
  char block[65536];
  while (std::size_t got = file.read(block, sizeof block)) bytes.append(block, got);
  return bytes;
}

void renameByLinking(FileSystem& files, const std::string& from, const std::string& to) {
  files.link(from, to);
  files.remove(from);
}

std::unique_ptr<InputFile> PosixFileSystem::openForReading(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(FileOperation::kOpen, path);
  auto file = std::make_unique<PosixInputFile>(fd, path);
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) failWith(EISDIR, FileOperation::kOpen, path);
  return file;
}

std::unique_ptr<InputFile> PosixFileSystem::openLog(const std::string& path) {
  // Not blocking: a FIFO in a log's place must not hold the run in open().
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) fail(FileOperation::kOpen, path);
  auto file = std::make_unique<PosixInputFile>(fd, path);
  struct stat info;
  if (::fstat(fd, &info) != 0) fail(FileOperation::kOpen, path);
  if (!S_ISREG(info.st_mode)) {
    throw Error{error_code::kPathAccess, -1, "cannot read " + path + ": not a regular file"};
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return file;
}

std::string PosixFileSystem::readOrCreate(const std::string& path) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666));
  if (fd.get() < 0) fail(FileOperation::kOpen, path);
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) fail(FileOperation::kLength, path);
  if (S_ISDIR(info.st_mode)) failWith(EISDIR, FileOperation::kOpen, path);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      fail(FileOperation::kRead, path);
    }
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

std::unique_ptr<Replacement> PosixFileSystem::replace(const std::string& path) {
  return std::make_unique<PosixReplacement>(path);
}

void PosixFileSystem::discardLeftoverReplacement(const std::string& path) {
  ::unlink((finalTarget(path) + std::string(kReplacementSuffix)).c_str());
}

void PosixFileSystem::commitLeftoverReplacement(const std::string& path) {
  const std::string target = finalTarget(path);
  if (::rename((target + std::string(kReplacementSuffix)).c_str(), target.c_str()) != 0) {
    fail(FileOperation::kRename, target);
  }
  flushFolder(parentOf(target));
}

void PosixFileSystem::overwrite(const std::string& path, std::string_view bytes) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) fail(FileOperation::kOpen, path);
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) fail(FileOperation::kOpen, path);
  if (!S_ISREG(info.st_mode)) {
    throw Error{error_code::kPathAccess, -1, "cannot write " + path + ": not a regular file"};
  }
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t put = ::pwrite(fd.get(), bytes.data() + done, bytes.size() - done,
                           static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR) continue;
      fail(FileOperation::kWrite, path);
    }
    done += static_cast<std::size_t>(put);
  }
  flushToDisk(fd.get(), path);
}

void PosixFileSystem::createNew(const std::string& path, std::string_view bytes) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (fd.get() < 0) fail(FileOperation::kOpen, path);
  try {
    writeAll(fd.get(), bytes, path);
    flushToDisk(fd.get(), path);
  } catch (const Error&) {
    // Half a copy is no copy.
    fd.reset();
    ::unlink(path.c_str());
    throw;
  }
  flushFolder(parentOf(path));
}

std::unique_ptr<HeldLock> PosixFileSystem::lock(const std::string& path, LockKind kind,
                                                int waitSeconds) {
  auto lock = std::make_unique<PosixLock>(path, kind, waitSeconds);
  if (!lock->held()) return nullptr;
  return lock;
}

void PosixFileSystem::renameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  const int systemError = errno;
  if (systemError == EINVAL || systemError == ENOSYS || systemError == EOPNOTSUPP) {
    return renameByLinking(*this, from, to);
  }
  if (systemError == ENOENT) {
    // Either name may be the missing one; a missing log is not a missing folder.
    struct stat info;
    const std::string& missing = ::lstat(from.c_str(), &info) == 0 ? to : from;
    failWith(ENOENT, FileOperation::kRename, missing);
  }
  throw Error{errorCodeOf(systemError, FileOperation::kRename, isDirectory(parentOf(from))), -1,
              "cannot rename " + from + " to " + to + ": " + std::strerror(systemError)};
}

void PosixFileSystem::remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0) fail(FileOperation::kRemove, path);
}

void PosixFileSystem::link(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) return;
  const int systemError = errno;
  struct stat info;
  const std::string& missing = ::lstat(from.c_str(), &info) == 0 ? to : from;
  failWith(systemError, FileOperation::kRename, systemError == ENOENT ? missing : from);
}
