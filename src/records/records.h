#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

/// The records a run builds and passes to its steps. Arrays are 0-based:
/// `speed[c - 1]` is SpeedClass c (1 to 12), `weekday[0]` is Sunday and
/// `weekday[6]` Saturday, `hour[h]` is the hour h (00 to 23).

/// What an activity log may add to, over all nodes, on top of the stored totals.
struct RunTotals {
  std::array<float, 12> speed{};
  std::array<float, 7> weekday{};
  std::array<float, 24> hour{};
  float minutesLogged = 0;
  float doors = 0;
  float newUsers = 0;
  float uploads = 0;
  float downloads = 0;
  float messages = 0;
  /// The date fields (up to 13 characters) of the first and the latest connect
  /// line counted since the statistics were reset.
  std::string fromDate;
  std::string toDate;
  /// Where set, each minutes value a line brings to `minutesLogged` is noted
  /// here too, in order, whether or not the sum could hold it: a piece of a
  /// log counted apart from the run's totals adds its minutes to them
  /// afterwards one by one, as a single pass over the log would have.
  std::vector<float>* minutesAdded = nullptr;
};

/// The counts of the node being scanned, added to its record and cleared after it.
struct NodeTallies {
  std::array<float, 12> speed{};
  std::array<float, 7> weekday{};
  std::array<float, 24> hour{};
};

/// Where a node's log stood at its last scan.
struct NodePosition {
  std::int32_t logLength = 0;     ///< the log's length in bytes
  std::int32_t readPosition = 0;  ///< 1-based position of the first unread byte; 0: none read
};

inline constexpr int kMaxNodes = 255;

/// Indexed by node number 1 to 255; element 0 is not used.
using NodeTable = std::array<NodePosition, kMaxNodes + 1>;

/// What the error handler needs to know about the operation in progress.
enum class ErrorPhase {
  kNone = 0,
  kOpeningLog = 1,          ///< a node's log is being opened for the scan
  kRenamingOrDeleting = 2,  ///< a reset renames or deletes a log
  kReadingLog = 3,          ///< a node's log is being read for the scan
};

/// What the run knows besides its totals: what the node loops and the error
/// handler share. The step in progress is `stepInProgress` (errors/step_scope.h),
/// the state file and its header are the run's `StagedStateFile`, the
/// spinner's turn is the run's `Spinner`.
struct RunState {
  int logCount = 0;
  int firstNode = 0;
  int lastNode = 0;
  /// The counter of every per-node loop (loading, scanning, renaming, deleting);
  /// 0 until the first of them begins. The error handler prints it.
  int currentNode = 0;
  ErrorPhase errorPhase = ErrorPhase::kNone;
  /// The run showed an error report, or an error ended it (a missing
  /// TALLIX.CFG): tallix --fail-on-error then ends with exit status 1. A
  /// missing log that the run passes over is no failure.
  bool failed = false;
  /// The standard-error lines of the run's error reports so far, each ended
  /// by "\n": what the history keeps of the run's errors.
  std::string reported;
  /// Minutes since the statistics began, the divisor of the usage percentage.
  float elapsedMinutes = 0;
};
