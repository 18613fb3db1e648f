// Renames that never replace an existing file: one call where the file system
// can refuse to replace, and where it cannot, a second name and the removal of
// the first (renameByLinking).

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "errors/error.h"
#include "platform/durable_writes.h"
#include "platform/error_codes.h"
#include "platform/files.h"
#include "platform/guarded_open.h"

namespace {

/// A log a reset moved to its backup name that a power loss moved back, or
/// lost between two folders, would be counted again or gone.
void flushBothFolders(const GuardedPlace& from, const GuardedPlace& to, const std::string& fromPath,
                      const std::string& toPath) {
  flushFolder(to.folder.get(), toPath);
  if (parentOf(fromPath) != parentOf(toPath)) flushFolder(from.folder.get(), fromPath);
}

/// Which of the two names a rename or a link found missing: a missing log is
/// not a missing folder.
const std::string& missingOf(const GuardedPlace& from, const std::string& fromPath,
                             const std::string& toPath) {
  struct stat info;
  return ::fstatat(from.folder.get(), from.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
             ? toPath
             : fromPath;
}

}  // namespace

void PosixFileSystem::renameWithoutReplacing(const std::string& from, const std::string& to) {
  // Both folders walked under the rule for links: another user's link at
  // BACKUP/ takes no log anywhere.
  const GuardedPlace source = locateGuarded(from, FileOperation::kRename);
  const GuardedPlace target = locateGuarded(to, FileOperation::kRename);
  if (::renameat2(source.folder.get(), source.name.c_str(), target.folder.get(),
                  target.name.c_str(), RENAME_NOREPLACE) == 0) {
    return flushBothFolders(source, target, from, to);
  }
  const int systemError = errno;
  if (systemError == EINVAL || systemError == ENOSYS || systemError == EOPNOTSUPP) {
    return renameByLinking(*this, from, to);
  }
  if (systemError == ENOENT) {
    throwSystemError(ENOENT, FileOperation::kRename, missingOf(source, from, to));
  }
  throw Error{errorCodeOfPath(systemError, FileOperation::kRename, from), -1,
              "cannot rename " + from + " to " + to + ": " + std::strerror(systemError)};
}

void PosixFileSystem::link(const std::string& from, const std::string& to) {
  const GuardedPlace source = locateGuarded(from, FileOperation::kRename);
  const GuardedPlace target = locateGuarded(to, FileOperation::kRename);
  if (::linkat(source.folder.get(), source.name.c_str(), target.folder.get(), target.name.c_str(),
               0) == 0) {
    return flushFolder(target.folder.get(), to);
  }
  const int systemError = errno;
  throwSystemError(systemError, FileOperation::kRename,
                   systemError == ENOENT ? missingOf(source, from, to) : from);
}
