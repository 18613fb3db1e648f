/*
 * Maps an error number to a short phrase through one switch, so a new code needs a case here to
 * get words of its own.
 */
#include "stats/error_text.h"

#include "errors/error.h"

std::string errorText(int code) {
  namespace c = error_code;
  switch (code) {
    case c::kFileNotFound: return "no such file";
    case c::kPathNotFound: return "no such folder";
    case c::kPermissionDenied: return "permission denied";
    case c::kPathAccess:
      return "cannot be opened (not a regular file, a symbolic link of another user, or access "
             "refused)";
    case c::kInputPastEnd: return "ends before its seventh line";
    case c::kDeviceFailure: return "read error";
    case c::kTooManyFiles: return "too many open files";
    case c::kBadFileName: return "bad file name";
    case c::kOutOfMemory: return "out of memory";
    case c::kDiskFull: return "disk full";
    case c::kOutOfStringSpace: return "larger than a display file may be";
    // A code without a case still gives a text, its number after "error #", so the result is never
    // empty.
    default: return "error #" + std::to_string(code);
  }
}
