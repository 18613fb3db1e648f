#include "platform/guarded_open.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace {

/// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

/// Added to every open: nothing waits on a FIFO or a device, nothing becomes
/// the controlling terminal, no descriptor leaks into a child, and a link is
/// never followed by the kernel unseen.
constexpr int kAlwaysFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;

/// The folder `folderPath` names, seen from the folder `base` (or from the
/// current folder). The folders on the way are the sysop's configuration and
/// followed as named.
Descriptor openFolder(int base, const std::string& folderPath, FileOperation operation,
                      const std::string& path) {
  Descriptor folder(::openat(base, folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) throwSystemError(errno, operation, path);
  return folder;
}

struct stat statusOf(int fd, FileOperation operation, const std::string& path) {
  struct stat info;
  if (::fstat(fd, &info) != 0) throwSystemError(errno, operation, path);
  return info;
}

/// The kernel's own links (/dev/stdin leads to /proc/self/fd/0) name open
/// files, not paths; nobody can plant one.
bool isProcessFileSystem(int folder) {
  struct statfs info;
  return ::fstatfs(folder, &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

/// Moves `found` on to where the link `link` (open as O_PATH, in
/// `found.folder`) leads, or refuses it. The link's owner and text are read
/// from its own descriptor, so the link checked is the link followed.
void followLink(GuardedFile& found, const Descriptor& link, const struct stat& linkInfo,
                FileOperation operation, const std::string& path) {
  const struct stat folderInfo = statusOf(found.folder.get(), operation, path);
  if (linkInfo.st_uid != ::geteuid() && linkInfo.st_uid != folderInfo.st_uid) {
    throwRefusal(operation, path, "a symbolic link of another user");
  }
  char text[PATH_MAX];
  const ssize_t length = ::readlinkat(link.get(), "", text, sizeof text);
  if (length < 0) throwSystemError(errno, operation, path);
  if (static_cast<std::size_t>(length) == sizeof text) {
    throwSystemError(ENAMETOOLONG, operation, path);
  }
  const std::string target(text, static_cast<std::size_t>(length));
  const int base = target.starts_with('/') ? AT_FDCWD : found.folder.get();
  found.folder = openFolder(base, parentOf(target), operation, path);
  found.name = nameOf(target);
}

}  // namespace

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Descriptor::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

GuardedFile openGuarded(const std::string& path, int flags, WhenMissing whenMissing,
                        FileOperation operation, mode_t createMode) {
  GuardedFile found;
  found.folder = openFolder(AT_FDCWD, parentOf(path), operation, path);
  found.name = nameOf(path);
  // Each turn either ends or moves one link on; a name that changes under the
  // look (a file or a link put there meanwhile) is looked at again.
  for (int turn = 0; turn <= kMaxLinks; ++turn) {
    Descriptor opened(::openat(found.folder.get(), found.name.c_str(), flags | kAlwaysFlags));
    struct stat info;
    if (opened.get() >= 0) {
      info = statusOf(opened.get(), operation, path);
      if (!S_ISLNK(info.st_mode)) {  // O_PATH opens a link itself
        found.file = std::move(opened);
        found.info = info;
        return found;
      }
    } else if (errno == ELOOP) {
      // The name is a link: held by a descriptor of its own to be judged.
      opened.reset(
          ::openat(found.folder.get(), found.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      if (opened.get() < 0) {
        if (errno == ENOENT) continue;
        throwSystemError(errno, operation, path);
      }
      info = statusOf(opened.get(), operation, path);
      if (!S_ISLNK(info.st_mode)) continue;
    } else if (errno == ENOENT && whenMissing != WhenMissing::kFail) {
      if (whenMissing == WhenMissing::kReport) return found;
      Descriptor created(::openat(found.folder.get(), found.name.c_str(),
                                  flags | kAlwaysFlags | O_CREAT | O_EXCL, createMode));
      if (created.get() >= 0) {
        found.info = statusOf(created.get(), operation, path);
        found.file = std::move(created);
        found.created = true;
        return found;
      }
      if (errno != EEXIST) throwSystemError(errno, operation, path);
      continue;
    } else {
      throwSystemError(errno, operation, path);
    }
    if (isProcessFileSystem(found.folder.get())) {
      found.file.reset(
          ::openat(found.folder.get(), found.name.c_str(), (flags | kAlwaysFlags) & ~O_NOFOLLOW));
      if (found.file.get() < 0) throwSystemError(errno, operation, path);
      found.info = statusOf(found.file.get(), operation, path);
      return found;
    }
    followLink(found, opened, info, operation, path);
  }
  throwSystemError(ELOOP, operation, path);
}

Descriptor openRegularForReading(const std::string& path, WhenMissing whenMissing,
                                 FileOperation operation) {
  GuardedFile found = openGuarded(path, O_RDONLY, whenMissing, operation);
  if (!S_ISREG(found.info.st_mode)) throwRefusal(operation, path, "not a regular file");
  const int fd = found.file.get();
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::move(found.file);
}

void takeAccessOf(int fd, const struct stat& old) {
  // A change of owner only root may make; without it the file stays ours.
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) { /* not ours to give away */
  }
  struct stat now;
  mode_t mode = old.st_mode & 07777;
  if (::fstat(fd, &now) != 0 || now.st_gid != old.st_gid) mode &= ~static_cast<mode_t>(070);
  ::fchmod(fd, mode);
}

Descriptor createStandIn(int folder, const std::string& name, const struct stat& old,
                         const std::string& path) {
  Descriptor fd(
      ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) throwSystemError(errno, FileOperation::kOpen, path);
  takeAccessOf(fd.get(), old);
  return fd;
}
