// The operating system's files: opening, reading, writing new files and
// copies, overwriting in place, locking and deleting. Replacements are in
// replacement.cc, renames in renaming.cc.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "errors/error.h"
#include "platform/durable_writes.h"
#include "platform/error_codes.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/guarded_open.h"

namespace {

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  // The size of the whole file, wherever the offset stands; asking does not move it.
  std::int64_t length() override {
    struct stat info;
    if (::fstat(fd_.get(), &info) != 0) throwSystemError(errno, FileOperation::kLength, path_);
    return info.st_size;
  }

  std::optional<FileIdentity> identity() override {
    struct stat info;
    if (::fstat(fd_.get(), &info) != 0) throwSystemError(errno, FileOperation::kLength, path_);
    return FileIdentity{.device = static_cast<std::uint64_t>(info.st_dev),
                        .inode = static_cast<std::uint64_t>(info.st_ino)};
  }

  // The offset counts from the start of the file. A place past the end is accepted, and the next
  // read there gives 0; a pipe cannot seek and throws.
  void seek(std::int64_t offset) override {
    if (::lseek(fd_.get(), offset, SEEK_SET) < 0) {
      throwSystemError(errno, FileOperation::kRead, path_);
    }
  }

  // May give fewer bytes than asked, so only 0 means the end. A call interrupted by a signal
  // before it read anything is repeated.
  std::size_t read(char* buffer, std::size_t size) override {
    for (;;) {
      ssize_t got = ::read(fd_.get(), buffer, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) throwSystemError(errno, FileOperation::kRead, path_);
    }
  }

  std::size_t readAt(char* buffer, std::size_t size, std::int64_t offset) override {
    for (;;) {
      ssize_t got = ::pread(fd_.get(), buffer, size, offset);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) throwSystemError(errno, FileOperation::kRead, path_);
    }
  }

 private:
  Descriptor fd_;
  std::string path_;
};

class PosixLock final : public HeldLock {
 public:
  PosixLock(const std::string& path, LockKind kind, int waitSeconds)
      : lock_(path,
              kind == LockKind::kShared ? FileLock::Mode::kShared : FileLock::Mode::kExclusive,
              std::chrono::seconds(waitSeconds)) {}
  const FileLock& lock() const { return lock_; }

 private:
  FileLock lock_;
};

/// Whether the descriptors `a` and `b` hold the same file.
bool sameFile(int a, int b) {
  struct stat first, second;
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

/// Who the running process is to the system's checks of access, learnt once.
struct Credentials {
  uid_t user = 0;
  gid_t group = 0;
  std::vector<gid_t> groups;

  static Credentials ofThisProcess() {
    Credentials credentials{.user = ::geteuid(), .group = ::getegid(), .groups = {}};
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
      credentials.groups.resize(static_cast<std::size_t>(count));
      const int got = ::getgroups(count, credentials.groups.data());
      credentials.groups.resize(static_cast<std::size_t>(std::max(got, 0)));
    }
    return credentials;
  }

  /// Whether the mode of `file` lets this process read it: the owner's bits
  /// for its owner, the group's for its group, the others' for the rest, and
  /// anything for root. Access lists beyond the mode are not read: a file
  /// one of them keeps from this user while its mode would not is rare
  /// enough to be taken as its mode says.
  bool mayRead(const struct stat& file) const {
    if (user == 0) return true;
    if (file.st_uid == user) return (file.st_mode & S_IRUSR) != 0;
    if (file.st_gid == group ||
        std::find(groups.begin(), groups.end(), file.st_gid) != groups.end()) {
      return (file.st_mode & S_IRGRP) != 0;
    }
    return (file.st_mode & S_IROTH) != 0;
  }
};

}  // namespace

struct PosixFileSystem::Looks {
  HeldFolders folders;
  std::once_flag learnt;
  Credentials credentials;
};

PosixFileSystem::PosixFileSystem() : looks_(std::make_unique<Looks>()) {}

PosixFileSystem::~PosixFileSystem() = default;

bool PosixFileSystem::entryExists(const std::string& path) const {
  try {
    const GuardedPlace place = locateGuarded(path, FileOperation::kOpen);
    struct stat status {};
    return ::fstatat(place.folder.get(), place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
  } catch (const Error&) {
    // A folder on the way missing, or a link there refused: nothing there
    // for this run, and what uses the name will say why.
    return false;
  }
}

void PosixFileSystem::giveModelsAccess(int folder, int fd) const {
  if (model_.empty()) return;
  try {
    // The model's name in the new file's folder, wherever an allowed link at
    // it leads (TALLIX.DAT on another disk).
    const GuardedPlace place = locateGuarded(model_, FileOperation::kOpen);
    if (!sameFile(place.folder.get(), folder)) return;
    const GuardedFile model =
        openGuarded(model_, O_PATH, WhenMissing::kReport, FileOperation::kOpen);
    if (model.file.get() < 0 || !S_ISREG(model.info.st_mode)) return;
    if (sameFile(model.file.get(), fd)) return;
    struct stat access = model.info;
    access.st_mode &=
        ~static_cast<mode_t>(S_IXUSR | S_IXGRP | S_IXOTH | S_ISUID | S_ISGID | S_ISVTX);
    takeAccessOf(fd, access);
  } catch (const Error&) {
    // A model out of reach leaves the new file as it was made.
  }
}

std::optional<std::string> PosixFileSystem::changeStampOf(const std::string& path) const {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
  // Nobody sets the change time back: a write by any program moves it.
  return std::to_string(status.st_size) + " " + std::to_string(status.st_ctim.tv_sec) + "." +
         std::to_string(status.st_ctim.tv_nsec) + " " + std::to_string(status.st_dev) + ":" +
         std::to_string(status.st_ino);
}

std::string PosixFileSystem::nameAsWritten(const std::string& path) {
  if (entryExists(path)) return path;
  std::optional<GuardedPlace> place;
  try {
    place = locateGuarded(path, FileOperation::kOpen);
  } catch (const Error&) {
    // A folder that is not there, or refused: the open says so.
    return path;
  }
  const int listing = ::openat(place->folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return path;
  DIR* folder = ::fdopendir(listing);
  if (folder == nullptr) {
    ::close(listing);
    return path;
  }
  std::vector<std::string> matches;
  while (const dirent* entry = ::readdir(folder)) {
    if (::strcasecmp(entry->d_name, place->name.c_str()) == 0) matches.emplace_back(entry->d_name);
  }
  ::closedir(folder);
  if (matches.empty()) return path;
  std::sort(matches.begin(), matches.end());
  if (matches.size() > 1) {
    std::string names;
    for (const std::string& match : matches) names += (names.empty() ? "" : " and ") + match;
    throwRefusal(FileOperation::kOpen, path, names + " differ from it only in case");
  }
  return path.substr(0, path.size() - place->name.size()) + matches.front();
}

std::unique_ptr<InputFile> PosixFileSystem::openForReading(const std::string& path) {
  Descriptor fd = openRegularForReading(path, WhenMissing::kFail, FileOperation::kOpen);
  return std::make_unique<PosixInputFile>(fd.release(), path);
}

// The copy shares its offset with the original, so what is read here is also consumed from
// standard input.
std::unique_ptr<InputFile> PosixFileSystem::openStandardInput() {
  // A descriptor of its own, so that closing the file leaves standard input open.
  const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) throwSystemError(errno, FileOperation::kOpen, "standard input");
  return std::make_unique<PosixInputFile>(fd, "standard input");
}

std::optional<std::int64_t> PosixFileSystem::plainFileLength(const std::string& path) {
  std::call_once(looks_->learnt, [&] { looks_->credentials = Credentials::ofThisProcess(); });
  int folder = -1;
  try {
    folder = looks_->folders.folderOf(path);
  } catch (const Error&) {
    return std::nullopt;
  }
  struct stat status {};
  if (::fstatat(folder, nameOf(path).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode) || !looks_->credentials.mayRead(status)) return std::nullopt;
  return static_cast<std::int64_t>(status.st_size);
}

std::unique_ptr<InputFile> PosixFileSystem::openLog(const std::string& path) {
  Descriptor fd = openRegularForReading(path, WhenMissing::kFail, FileOperation::kOpen);
  return std::make_unique<PosixInputFile>(fd.release(), path);
}

// A missing file is made on the way and gives an empty string.
std::string PosixFileSystem::readOrCreate(const std::string& path) {
  Descriptor fd = openRegularForReading(path, WhenMissing::kCreate, FileOperation::kOpen);
  PosixInputFile file(fd.release(), path);
  return readRemaining(file);
}

// Never shortens the file: 4 bytes written over a file of 10 leave its last 6 as they were. A
// failure midway leaves the part already written.
void PosixFileSystem::overwrite(const std::string& path, std::string_view bytes) {
  GuardedFile target = openGuarded(path, O_WRONLY, WhenMissing::kFail, FileOperation::kOpen);
  if (!S_ISREG(target.info.st_mode)) throwRefusal(FileOperation::kOpen, path, "not a regular file");
  const int fd = target.file.get();
  // A write may take only part: if 60 of 100 bytes go in, the next turn writes the other 40 at
  // offset 60. After EINTR the same range is tried again.
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR) continue;
      throwSystemError(errno, FileOperation::kWrite, path);
    }
    done += static_cast<std::size_t>(put);
  }
  flushToDisk(fd, path);
}

void PosixFileSystem::createNew(const std::string& path, std::string_view bytes) {
  const GuardedPlace place = locateGuarded(path, FileOperation::kOpen);
  Descriptor fd(::openat(place.folder.get(), place.name.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode));
  if (fd.get() < 0) throwSystemError(errno, FileOperation::kOpen, path);
  giveModelsAccess(place.folder.get(), fd.get());
  try {
    writeAll(fd.get(), bytes, path);
    flushToDisk(fd.get(), path);
  } catch (const Error&) {
    // Half a copy is no copy.
    fd.reset();
    ::unlinkat(place.folder.get(), place.name.c_str(), 0);
    throw;
  }
  flushFolder(place.folder.get(), path);
}

void PosixFileSystem::copyToNew(const std::string& from, const std::string& to) {
  Descriptor source = openRegularForReading(from, WhenMissing::kFail, FileOperation::kOpen);
  struct stat old;
  if (::fstat(source.get(), &old) != 0) throwSystemError(errno, FileOperation::kOpen, from);
  PosixInputFile input(source.release(), from);
  const std::string bytes = readRemaining(input);
  const GuardedPlace place = locateGuarded(to, FileOperation::kOpen);
  Descriptor fd = createStandIn(place.folder.get(), place.name, old, to);
  try {
    writeAll(fd.get(), bytes, to);
    flushToDisk(fd.get(), to);
  } catch (const Error&) {
    fd.reset();
    ::unlinkat(place.folder.get(), place.name.c_str(), 0);
    throw;
  }
  flushFolder(place.folder.get(), to);
}

std::unique_ptr<HeldLock> PosixFileSystem::lock(const std::string& path, LockKind kind,
                                                int waitSeconds) {
  auto lock = std::make_unique<PosixLock>(path, kind, waitSeconds);
  if (lock->lock().created()) {
    giveModelsAccess(locateGuarded(path, FileOperation::kOpen).folder.get(),
                     lock->lock().descriptor());
  }
  if (!lock->lock().held()) return nullptr;
  return lock;
}

void PosixFileSystem::remove(const std::string& path) {
  const GuardedPlace place = locateGuarded(path, FileOperation::kRemove);
  if (::unlinkat(place.folder.get(), place.name.c_str(), 0) != 0) {
    throwSystemError(errno, FileOperation::kRemove, path);
  }
  // A log a reset deleted, or a journal a commit deleted, that came back
  // after a power loss would be counted, or rolled back, again.
  flushFolder(place.folder.get(), path);
}
