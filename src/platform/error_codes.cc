/*
 * Turns an errno into one of the program's error codes and a sentence for the user, and throws
 * both as an `Error`. The code depends on the errno, on the operation that met it and, for a
 * missing file, on whether its folder exists. `throwSystemError` joins the two halves;
 * `throwRefusal` skips the mapping, for names refused by the program's own rules, and supplies the
 * reason itself. The errno travels as a parameter, so the system calls made while the report is
 * built cannot change it.
 */
#include "platform/error_codes.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "errors/error.h"
#include "platform/guarded_open.h"

namespace {

// `stat` follows links, so a link to a folder counts as one. Whatever makes `stat` fail gives
// false, which turns ENOENT into `kPathNotFound`.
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
  // Reached only by a value outside the enumeration, since the switch covers all its names.
  return "use";
}

/// "cannot open TALLIX.CFG in /bbs": a relative name is told with the folder
/// it was looked for in.
std::string attemptOf(FileOperation operation, const std::string& path) {
  std::string where = path;
  if (!path.starts_with('/')) {
    char folder[PATH_MAX];
    // If the working folder cannot be told, the relative name is reported alone rather than
    // failing the report.
    if (::getcwd(folder, sizeof folder) != nullptr) where += std::string(" in ") + folder;
  }
  return std::string("cannot ") + verbOf(operation) + " " + where;
}

/// "cannot open TALLIX.CFG in /bbs: No such file or directory".
std::string detailOf(int systemError, FileOperation operation, const std::string& path) {
  return attemptOf(operation, path) + ": " + std::strerror(systemError);
}

}  // namespace

int errorCodeOf(int systemError, FileOperation operation, bool parentIsDirectory) {
  namespace code = error_code;
  // Renaming and deleting act on the name in its folder, not on the file's contents. EACCES is
  // thus `kPathAccess` for a rename but `kPermissionDenied` for an open.
  const bool changesNames =
      operation == FileOperation::kRename || operation == FileOperation::kRemove;
  switch (systemError) {
    case ENOENT:
      // A deletion in a folder that is not there finds no log to delete.
      if (operation == FileOperation::kRemove) return code::kFileNotFound;
      // Opening OLD/A.1 gives `kFileNotFound` when OLD is a folder and `kPathNotFound` when OLD
      // itself is missing.
      return parentIsDirectory ? code::kFileNotFound : code::kPathNotFound;
    case ENOTDIR: return code::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY: return changesNames ? code::kPathAccess : code::kPermissionDenied;
    case EISDIR: return code::kPathAccess;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return code::kDiskFull;
    case EMFILE:
    case ENFILE: return code::kTooManyFiles;
    case EIO:
    case ENXIO:
    case ENODEV: return code::kDeviceFailure;
    case ENAMETOOLONG:
    case EILSEQ:
    case ELOOP: return code::kBadFileName;
    case EEXIST:
    case ENOTEMPTY: return code::kFileExists;
    case EXDEV: return code::kRenameAcrossDisks;
    case ENOMEM: return code::kOutOfMemory;
    default:
      // For an errno not listed above, the operation alone decides: EPROTO is `kDeviceFailure`
      // when reading and `kPathAccess` when opening.
      switch (operation) {
        case FileOperation::kRename: return code::kIllegalValue;
        case FileOperation::kRead:
        case FileOperation::kWrite:
        case FileOperation::kFlush: return code::kDeviceFailure;
        default: return code::kPathAccess;
      }
  }
}

int errorCodeOfPath(int systemError, FileOperation operation, const std::string& path) {
  // The folder is looked at after the failure, whatever the errno, though the answer matters for
  // ENOENT alone.
  return errorCodeOf(systemError, operation, isDirectory(parentOf(path)));
}

void throwSystemError(int systemError, FileOperation operation, const std::string& path) {
  throw Error{errorCodeOfPath(systemError, operation, path), -1,
              detailOf(systemError, operation, path)};
}

void throwRefusal(FileOperation operation, const std::string& path, const std::string& reason) {
  throw Error{error_code::kPathAccess, -1, attemptOf(operation, path) + ": " + reason};
}
