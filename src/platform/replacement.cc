// A file replaced at once: written beside its name, flushed, then renamed
// over it; or, where nothing can be put in its place (a device, a FIFO that
// a program reads), written in place.

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "errors/error.h"
#include "platform/durable_writes.h"
#include "platform/error_codes.h"
#include "platform/files.h"
#include "platform/guarded_open.h"

namespace {

/// What a replacement of a file is written as until it takes the file's place.
constexpr std::string_view kReplacementSuffix = ".tallix-new";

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
    throwSystemError(errno, FileOperation::kOpen, path);
  }
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) throwSystemError(errno, FileOperation::kOpen, path);
  if (info.st_dev != found.info.st_dev || info.st_ino != found.info.st_ino) {
    throwRefusal(FileOperation::kOpen, path, "replaced while it was opened");
  }
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}

class PosixReplacement final : public Replacement {
 public:
  /// `takeAccess` gives a file made where none stood the access new files
  /// take in its folder.
  PosixReplacement(const std::string& path, const std::function<void(int, int)>& takeAccess)
      : path_(path),
        target_(openGuarded(path, O_PATH, WhenMissing::kReport, FileOperation::kOpen)) {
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
      if (fd_.get() < 0) throwSystemError(errno, FileOperation::kOpen, path_);
      takeAccess(target_.folder.get(), fd_.get());
    }
  }

  ~PosixReplacement() override {
    fd_.reset();
    if (!temporary_.empty() && !committed_ && !kept_)
      ::unlinkat(target_.folder.get(), temporary_.c_str(), 0);
  }

  void write(std::string_view bytes) override { writeAll(fd_.get(), bytes, path_); }

  void commit() override {
    if (inPlace_) {
      int fd = fd_.release();
      if (::close(fd) != 0 && errno != EINTR) throwSystemError(errno, FileOperation::kFlush, path_);
      committed_ = true;
      return;
    }
    flushToDisk(fd_.get(), path_);
    int fd = fd_.release();
    if (::close(fd) != 0 && errno != EINTR) throwSystemError(errno, FileOperation::kFlush, path_);
    // A rename replaces the name itself, whatever was put there meanwhile.
    if (::renameat(target_.folder.get(), temporary_.c_str(), target_.folder.get(),
                   target_.name.c_str()) != 0) {
      throwSystemError(errno, FileOperation::kRename, path_);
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

}  // namespace

std::unique_ptr<Replacement> PosixFileSystem::replace(const std::string& path) {
  return std::make_unique<PosixReplacement>(
      path, [this](int folder, int fd) { giveModelsAccess(folder, fd); });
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
    throwSystemError(errno, FileOperation::kRename, path);
  }
  flushFolder(target.folder.get(), path);
}
