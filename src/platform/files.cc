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
#include "platform/guarded_open.h"

namespace {

/// What a replacement of a file is written as until it takes the file's place.
constexpr std::string_view kReplacementSuffix = ".tallix-new";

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

/// "cannot open TALLIX.CFG in /bbs": a relative name is told with the folder
/// it was looked for in.
std::string attemptOf(FileOperation operation, const std::string& path) {
  std::string where = path;
  if (!path.starts_with('/')) {
    char folder[PATH_MAX];
    if (::getcwd(folder, sizeof folder) != nullptr) where += std::string(" in ") + folder;
  }
  return std::string("cannot ") + verbOf(operation) + " " + where;
}

/// "cannot open TALLIX.CFG in /bbs: No such file or directory".
std::string detailOf(int systemError, FileOperation operation, const std::string& path) {
  return attemptOf(operation, path) + ": " + std::strerror(systemError);
}

[[noreturn]] void failWith(int systemError, FileOperation operation, const std::string& path) {
  throw Error{errorCodeOf(systemError, operation, isDirectory(parentOf(path))), -1,
              detailOf(systemError, operation, path)};
}

[[noreturn]] void fail(FileOperation operation, const std::string& path) {
  failWith(errno, operation, path);
}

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

/// The same for the folder held by `folder` (an O_PATH descriptor, which
/// cannot be flushed itself); `path` names it in a report.
void flushFolder(int folder, const std::string& path) {
  Descriptor fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) fail(FileOperation::kFlush, path);
  flushToDisk(fd.get(), path);
}

/// A new file `name` in `folder` that stands for `old`: created empty with
/// room for its owner only, then given `old`'s owner and mode, so that no one
/// else can open it in between.
Descriptor createStandIn(int folder, const std::string& name, const struct stat& old,
                         const std::string& path) {
  Descriptor fd(::openat(folder, name.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) fail(FileOperation::kOpen, path);
  takeAccessOf(fd.get(), old);
  return fd;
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

/// What a name that may be written in place holds: a character device, or a
/// FIFO that a program reads. Opened without waiting and checked to be the
/// file that was looked at.
Descriptor openInPlace(const GuardedFile& found, const std::string& path) {
  Descriptor fd(::openat(found.folder.get(), found.name.c_str(),
                         O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) {
    // O_NONBLOCK makes a FIFO without a reader fail at once with ENXIO.
    if (errno == ENXIO && S_ISFIFO(found.info.st_mode)) {
      throwRefusal(FileOperation::kOpen, path, "a FIFO that no program reads");
    }
    fail(FileOperation::kOpen, path);
  }
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) fail(FileOperation::kOpen, path);
  if (info.st_dev != found.info.st_dev || info.st_ino != found.info.st_ino) {
    throwRefusal(FileOperation::kOpen, path, "replaced while it was opened");
  }
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}

class PosixReplacement final : public Replacement {
 public:
  explicit PosixReplacement(const std::string& path)
      : path_(path), target_(openGuarded(path, O_PATH, WhenMissing::kReport, FileOperation::kOpen)) {
    const bool exists = target_.file.get() >= 0;
    const mode_t type = target_.info.st_mode & S_IFMT;
    if (exists && (type == S_IFCHR || type == S_IFIFO)) {
      // A device or a FIFO cannot be put in place; it takes the bytes itself.
      fd_ = openInPlace(target_, path_);
      inPlace_ = true;
      return;
    }
    if (exists && type != S_IFREG) {
      throwRefusal(FileOperation::kOpen, path_, "not a regular file or a character device");
    }
    temporary_ = target_.name + std::string(kReplacementSuffix);
    ::unlinkat(target_.folder.get(), temporary_.c_str(), 0);
    if (exists) {
      fd_ = createStandIn(target_.folder.get(), temporary_, target_.info, path_);
    } else {
      fd_.reset(::openat(target_.folder.get(), temporary_.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode));
      if (fd_.get() < 0) fail(FileOperation::kOpen, path_);
    }
  }

  ~PosixReplacement() override {
    fd_.reset();
    if (!temporary_.empty() && !committed_ && !kept_) ::unlinkat(target_.folder.get(), temporary_.c_str(), 0);
  }

  void write(std::string_view bytes) override { writeAll(fd_.get(), bytes, path_); }

  void commit() override {
    if (inPlace_) {
      int fd = fd_.release();
      if (::close(fd) != 0 && errno != EINTR) fail(FileOperation::kFlush, path_);
      committed_ = true;
      return;
    }
    flushToDisk(fd_.get(), path_);
    int fd = fd_.release();
    if (::close(fd) != 0 && errno != EINTR) fail(FileOperation::kFlush, path_);
    // A rename replaces the name itself, whatever was put there meanwhile.
    if (::renameat(target_.folder.get(), temporary_.c_str(), target_.folder.get(),
                   target_.name.c_str()) != 0) {
      fail(FileOperation::kRename, path_);
    }
    committed_ = true;
    flushFolder(target_.folder.get(), path_);
  }

  void keep() override {
    if (!inPlace_) {
      flushToDisk(fd_.get(), path_);
      flushFolder(target_.folder.get(), path_);
    }
    kept_ = true;
  }

 private:
  std::string path_;
  GuardedFile target_;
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

void throwSystemError(int systemError, FileOperation operation, const std::string& path) {
  failWith(systemError, operation, path);
}

void throwRefusal(FileOperation operation, const std::string& path, const std::string& reason) {
  throw Error{error_code::kPathAccess, -1, attemptOf(operation, path) + ": " + reason};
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
  Descriptor fd = openRegularForReading(path, WhenMissing::kFail, FileOperation::kOpen);
  return std::make_unique<PosixInputFile>(fd.release(), path);
}

std::unique_ptr<InputFile> PosixFileSystem::openStandardInput() {
  // A descriptor of its own, so that closing the file leaves standard input open.
  const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) fail(FileOperation::kOpen, "standard input");
  return std::make_unique<PosixInputFile>(fd, "standard input");
}

std::unique_ptr<InputFile> PosixFileSystem::openLog(const std::string& path) {
  Descriptor fd = openRegularForReading(path, WhenMissing::kFail, FileOperation::kOpen);
  return std::make_unique<PosixInputFile>(fd.release(), path);
}

std::string PosixFileSystem::readOrCreate(const std::string& path) {
  Descriptor fd = openRegularForReading(path, WhenMissing::kCreate, FileOperation::kOpen);
  PosixInputFile file(fd.release(), path);
  return readRemaining(file);
}

std::unique_ptr<Replacement> PosixFileSystem::replace(const std::string& path) {
  return std::make_unique<PosixReplacement>(path);
}

void PosixFileSystem::discardLeftoverReplacement(const std::string& path) {
  try {
    GuardedFile target = openGuarded(path, O_PATH, WhenMissing::kReport, FileOperation::kRemove);
    ::unlinkat(target.folder.get(), (target.name + std::string(kReplacementSuffix)).c_str(), 0);
  } catch (const Error&) {
    // Nothing to clear where the name leads nowhere allowed; its own
    // replacement will say why.
  }
}

void PosixFileSystem::commitLeftoverReplacement(const std::string& path) {
  GuardedFile target = openGuarded(path, O_PATH, WhenMissing::kReport, FileOperation::kRename);
  if (::renameat(target.folder.get(), (target.name + std::string(kReplacementSuffix)).c_str(),
                 target.folder.get(), target.name.c_str()) != 0) {
    fail(FileOperation::kRename, path);
  }
  flushFolder(target.folder.get(), path);
}

void PosixFileSystem::overwrite(const std::string& path, std::string_view bytes) {
  GuardedFile target = openGuarded(path, O_WRONLY, WhenMissing::kFail, FileOperation::kOpen);
  if (!S_ISREG(target.info.st_mode)) throwRefusal(FileOperation::kOpen, path, "not a regular file");
  const int fd = target.file.get();
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR) continue;
      fail(FileOperation::kWrite, path);
    }
    done += static_cast<std::size_t>(put);
  }
  flushToDisk(fd, path);
}

void PosixFileSystem::createNew(const std::string& path, std::string_view bytes) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode));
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

void PosixFileSystem::copyToNew(const std::string& from, const std::string& to) {
  Descriptor source = openRegularForReading(from, WhenMissing::kFail, FileOperation::kOpen);
  struct stat old;
  if (::fstat(source.get(), &old) != 0) fail(FileOperation::kOpen, from);
  PosixInputFile input(source.release(), from);
  const std::string bytes = readRemaining(input);
  Descriptor folder(::open(parentOf(to).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) fail(FileOperation::kOpen, to);
  Descriptor fd = createStandIn(folder.get(), nameOf(to), old, to);
  try {
    writeAll(fd.get(), bytes, to);
    flushToDisk(fd.get(), to);
  } catch (const Error&) {
    fd.reset();
    ::unlinkat(folder.get(), nameOf(to).c_str(), 0);
    throw;
  }
  flushFolder(folder.get(), to);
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
