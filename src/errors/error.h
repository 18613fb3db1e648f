#pragma once

/// `Error` is what every failing file, clock or text operation throws, with
/// the number of the kind of failure. The exception types of the programs,
/// and where each one is caught:
/// - `Error` (here): in tallix, by the run's one handler (`handleError`,
///   src/console/error_handler.h), which reports it and sends the run to the
///   next node, on after a failed rename or delete, or to its end; the
///   history's and the reset's own steps catch it where a failure costs only
///   them (src/run/run_history.cc, src/history/history_store.cc,
///   src/maintenance/reset.cc); the history's VFS (src/platform/database_files.cc)
///   turns it into SQLite's result codes, so that none passes through SQLite.
///   tallix-stats and tallix-view catch it in their runs and say it on
///   standard error.
/// - `DatabaseError` (src/platform/database.h): SQLite's failures. In tallix
///   it never reaches the handler: `RunHistory` catches it, says "*** History
///   not kept: " and the reason, and the run goes on without the history;
///   tallix-stats turns it into a `StatsError`.
/// - `RunEnded` (src/console/error_handler.h): thrown after the handler has
///   reported an error that ends the run, from the loops that catch errors
///   node by node; caught by `runTallix`, which ends quietly.
/// - `UsageError` (src/options/option_parser.h): a refused command line,
///   caught in each program's main (exit status 2).
/// - `StatsError` (src/stats/stats_error.h): what tallix-stats says before it
///   exits with status 1; caught in its main.
/// - `std::bad_alloc` and `std::length_error` become `Error` 7 and 14 in
///   `runTallix`; tallix-stats says "out of memory".
///
/// The step number normally is the step in progress (`stepInProgress`); a
/// shared calculation that has step numbers of its own (the calendar's day
/// number and weekday name) fills `step` itself.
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
