#pragma once

#include <string>

/// The program's policy for what the operating system refuses: which error
/// code each system error number (errno) is, and the texts that say what was
/// refused. Every file operation of src/platform fails through here.

/// What the program was doing when the operating system refused; it decides between
/// codes where one operating-system error means different things.
enum class FileOperation { kOpen, kRead, kWrite, kRename, kRemove, kLength, kFlush, kLock };

/// The program's error code for a system error number (errno) met by
/// `operation`. A missing file is 53, but one whose folder is missing is 76:
/// `parentIsDirectory` tells which.
int errorCodeOf(int systemError, FileOperation operation, bool parentIsDirectory);
/// The same, looking at the folder of `path` on the real file system.
int errorCodeOfPath(int systemError, FileOperation operation, const std::string& path);

/// Throws the `Error` of `systemError` met by `operation` on `path`, its detail
/// naming the file and the system's reason.
[[noreturn]] void throwSystemError(int systemError, FileOperation operation,
                                   const std::string& path);
/// Throws 75 for a file that is refused for what stands at its name: `reason`
/// ("not a regular file") goes into the detail.
[[noreturn]] void throwRefusal(FileOperation operation, const std::string& path,
                               const std::string& reason);
