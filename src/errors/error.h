#pragma once

/// The one exception type of the program. Every failing operation throws it with
/// the number of the kind of failure; the run's single error handler decides what
/// runs next. The step number normally is the step in progress
/// (`stepInProgress`); a shared calculation that has step numbers of its own
/// (the calendar's day number and weekday name) fills `step` itself.
#include <string>

struct Error {
  int code = 0;
  int step = -1;  ///< -1: the step in progress when it was thrown.
  /// What was being done, on which file, and the operating system's reason
  /// ("cannot open ACTIVITY.2: Permission denied"), for a person to act on;
  /// empty where the code says it all.
  std::string detail = {};
};

/// The error codes the program raises, numbered as its error reports show them.
namespace error_code {
inline constexpr int kIllegalValue = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kOutOfStringSpace = 14;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceFailure = 57;
inline constexpr int kFileExists = 58;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kRenameAcrossDisks = 74;
inline constexpr int kPathAccess = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace error_code
