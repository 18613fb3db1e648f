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
void flushBothFolders(const std::string& from, const std::string& to) {
  flushFolder(parentOf(to));
  if (parentOf(from) != parentOf(to)) flushFolder(parentOf(from));
}

}  // namespace

void PosixFileSystem::renameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return flushBothFolders(from, to);
  }
  const int systemError = errno;
  if (systemError == EINVAL || systemError == ENOSYS || systemError == EOPNOTSUPP) {
    return renameByLinking(*this, from, to);
  }
  if (systemError == ENOENT) {
    // Either name may be the missing one; a missing log is not a missing folder.
    struct stat info;
    const std::string& missing = ::lstat(from.c_str(), &info) == 0 ? to : from;
    throwSystemError(ENOENT, FileOperation::kRename, missing);
  }
  throw Error{errorCodeOfPath(systemError, FileOperation::kRename, from), -1,
              "cannot rename " + from + " to " + to + ": " + std::strerror(systemError)};
}

void PosixFileSystem::link(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) return flushFolder(parentOf(to));
  const int systemError = errno;
  struct stat info;
  const std::string& missing = ::lstat(from.c_str(), &info) == 0 ? to : from;
  throwSystemError(systemError, FileOperation::kRename, systemError == ENOENT ? missing : from);
}
