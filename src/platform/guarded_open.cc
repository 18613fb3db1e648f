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

/// The rule for every link met: followed when the running user made it, or
/// the owner of the folder that holds it, or root (who can reach anything
/// anyway, and owns the system's own links, /bin to usr/bin and the like).
bool linkAllowed(const struct stat& link, const struct stat& folder) {
  return link.st_uid == ::geteuid() || link.st_uid == folder.st_uid || link.st_uid == 0;
}

/// The text of the link held by `link` (O_PATH).
std::string textOfLink(const Descriptor& link, FileOperation operation, const std::string& path) {
  char text[PATH_MAX];
  const ssize_t length = ::readlinkat(link.get(), "", text, sizeof text);
  if (length < 0) throwSystemError(errno, operation, path);
  if (static_cast<std::size_t>(length) == sizeof text) {
    throwSystemError(ENAMETOOLONG, operation, path);
  }
  return std::string(text, static_cast<std::size_t>(length));
}

/// The folder `folderPath` names, seen from the folder `base` (from the root
/// for an absolute path), walked one part at a time: a link on the way is
/// judged by the rule for links on its own descriptor before its text is
/// walked in turn, so another user's link at BACKUP/ leads nowhere.
/// `linksLeft` counts down the links followed.
Descriptor walkFolders(int base, const std::string& folderPath, int& linksLeft,
                       FileOperation operation, const std::string& path) {
  const bool absolute = folderPath.starts_with('/');
  Descriptor current(
      ::openat(absolute ? AT_FDCWD : base, absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (current.get() < 0) throwSystemError(errno, operation, path);
  std::size_t begin = 0;
  while (begin < folderPath.size()) {
    std::size_t end = folderPath.find('/', begin);
    if (end == std::string::npos) end = folderPath.size();
    const std::string part = folderPath.substr(begin, end - begin);
    begin = end + 1;
    if (part.empty() || part == ".") continue;
    Descriptor next(
        ::openat(current.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
    if (next.get() >= 0) {
      current = std::move(next);
      continue;
    }
    if (errno != ENOTDIR && errno != ELOOP) throwSystemError(errno, operation, path);
    Descriptor link(::openat(current.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (link.get() < 0) throwSystemError(errno, operation, path);
    const struct stat linkInfo = statusOf(link.get(), operation, path);
    if (S_ISDIR(linkInfo.st_mode)) {  // a folder put there meanwhile, not followed
      current = std::move(link);
      continue;
    }
    if (!S_ISLNK(linkInfo.st_mode)) throwSystemError(ENOTDIR, operation, path);
    if (--linksLeft < 0) throwSystemError(ELOOP, operation, path);
    if (isProcessFileSystem(current.get())) {
      next.reset(::openat(current.get(), part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (next.get() < 0) throwSystemError(errno, operation, path);
      current = std::move(next);
      continue;
    }
    if (!linkAllowed(linkInfo, statusOf(current.get(), operation, path))) {
      throwRefusal(operation, path, "a symbolic link of another user");
    }
    current =
        walkFolders(current.get(), textOfLink(link, operation, path), linksLeft, operation, path);
  }
  return current;
}

/// Moves `found` on to where the link `link` (open as O_PATH, in
/// `found.folder`) leads, or refuses it. The link's owner and text are read
/// from its own descriptor, so the link checked is the link followed.
void followLink(GuardedFile& found, const Descriptor& link, const struct stat& linkInfo,
                int& linksLeft, FileOperation operation, const std::string& path) {
  if (!linkAllowed(linkInfo, statusOf(found.folder.get(), operation, path))) {
    throwRefusal(operation, path, "a symbolic link of another user");
  }
  const std::string target = textOfLink(link, operation, path);
  found.folder = walkFolders(found.folder.get(), parentOf(target), linksLeft, operation, path);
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

GuardedPlace locateGuarded(const std::string& path, FileOperation operation, int& linksLeft) {
  GuardedPlace place;
  place.folder = walkFolders(AT_FDCWD, parentOf(path), linksLeft, operation, path);
  place.name = nameOf(path);
  return place;
}

GuardedPlace locateGuarded(const std::string& path, FileOperation operation) {
  int linksLeft = kMaxLinks;
  return locateGuarded(path, operation, linksLeft);
}

int HeldFolders::folderOf(const std::string& path) {
  const std::string folder = parentOf(path);
  const std::lock_guard<std::mutex> lock(mutex_);
  auto held = folders_.find(folder);
  if (held == folders_.end()) {
    held = folders_.emplace(folder, locateGuarded(path, FileOperation::kOpen).folder).first;
  }
  return held->second.get();
}

void Descriptor::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

GuardedFile openGuarded(const std::string& path, int flags, WhenMissing whenMissing,
                        FileOperation operation, mode_t createMode) {
  int linksLeft = kMaxLinks;
  GuardedPlace place = locateGuarded(path, operation, linksLeft);
  GuardedFile found;
  found.folder = std::move(place.folder);
  found.name = std::move(place.name);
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
    followLink(found, opened, info, linksLeft, operation, path);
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
  // A change of owner only root may make; without it the file stays ours,
  // in the old group where we belong to it.
  if (::fchown(fd, old.st_uid, old.st_gid) != 0 &&
      ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    /* not ours to give away */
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
