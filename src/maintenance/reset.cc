#include "maintenance/reset.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "console/console_lines.h"
#include "console/error_handler.h"
#include "errors/error.h"
#include "errors/step_scope.h"
#include "errors/steps.h"
#include "maintenance/pending_reset.h"
#include "platform/files.h"
#include "records/file_names.h"

namespace {

using Kind = PendingReset::Kind;

/// The steps of one kind of reset, in the order of its work.
struct ResetSteps {
  int begin, names, line, noted, operation, commit;
};
constexpr ResetSteps kBackupSteps{step::kBackupBegin, step::kBackupNames,  step::kBackupLine,
                                  step::kBackupNoted, step::kBackupRename, step::kBackupCommit};
/// A deletion has no second name to make: its names and its line share a step.
constexpr ResetSteps kDeletionSteps{step::kDeletionBegin,        step::kDeletionNamesAndLine,
                                    step::kDeletionNamesAndLine, step::kDeletionNoted,
                                    step::kDeletionDelete,       step::kDeletionCommit};

const ResetSteps& stepsOf(Kind kind) {
  return kind == Kind::kBackup ? kBackupSteps : kDeletionSteps;
}

/// `backupPrefix` + "ABAK" + month and day of `date` + "." + node.
std::string backupName(const Config& config, const std::string& date, int node) {
  return config.backupPrefix + "ABAK" + date.substr(0, 2) + date.substr(3, 2) + "." +
         std::to_string(node);
}

void showLogLine(Console& console, Kind kind, const std::string& log, const std::string& backup) {
  beginStatusLine(console);
  if (kind == Kind::kBackup) {
    printText(console, "Renaming ");
    printText(console, log);
    printText(console, " to ");
    printText(console, backup);
  } else {
    printText(console, "Deleting ");
    printText(console, log);
  }
  endLine(console);
}

/// Whether `error` says that a backup was made before: the log gone, or its
/// backup name taken by it while the host began a new log.
bool meansBackedUpBefore(const Error& error) {
  return error.code == error_code::kFileNotFound || error.code == error_code::kFileExists;
}

/// `length` bytes of `file` from `offset`, fewer at its end.
std::string bytesAt(InputFile& file, std::int64_t offset, std::size_t length) {
  std::string bytes(length, '\0');
  file.seek(offset);
  std::size_t got = 0;
  while (got < length) {
    const std::size_t read = file.read(bytes.data() + got, length - got);
    if (read == 0) break;
    got += read;
  }
  bytes.resize(got);
  return bytes;
}

/// Notes in `pending` the log that stands at `log` now, just before the
/// reset takes it. A log that cannot be looked at is noted as nothing: the
/// run that finishes the reset then goes by the kind of reset alone.
void noteTheLog(PendingReset& pending, FileSystem& files, const std::string& log) {
  using Noted = PendingReset::Noted;
  pending.nextLog = {};
  try {
    const std::unique_ptr<InputFile> file = files.openLog(log);
    NotedLog& noted = pending.nextLog;
    noted.identity = file->identity();
    noted.length = file->length();
    const auto tailLength =
        static_cast<std::size_t>(std::min<std::int64_t>(noted.length, NotedLog::kTailBytes));
    noted.tail = bytesAt(*file, noted.length - static_cast<std::int64_t>(tailLength), tailLength);
    pending.noted = noted.tail.size() == tailLength ? Noted::kLog : Noted::kNothing;
  } catch (const Error& error) {
    pending.noted = error.code == error_code::kFileNotFound ? Noted::kNoLog : Noted::kNothing;
  }
}

/// Whether the log at `log` is the one `noted`, or one the host began since
/// the reset took that one (or none stands there).
bool theNotedLogStands(const NotedLog& noted, FileSystem& files, const std::string& log) {
  std::unique_ptr<InputFile> file;
  try {
    file = files.openLog(log);
  } catch (const Error& error) {
    if (error.code == error_code::kFileNotFound) return false;
    throw;
  }
  StandingLog standing{
      .identity = file->identity(), .length = file->length(), .bytesAtTheTail = {}};
  if (standing.length >= noted.length) {
    const std::int64_t tailStart = noted.length - static_cast<std::int64_t>(noted.tail.size());
    standing.bytesAtTheTail = bytesAt(*file, tailStart, noted.tail.size());
  }
  return isTheNotedLog(noted, standing);
}

/// A cut-off reset's record made exact where it noted the log it was about
/// to take: that log still standing is yet to be taken, and a log standing
/// in its place is one the host began since, which belongs to the new
/// statistics, as does a log begun where the reset found none. Either way
/// the node that follows stands as it was.
void settleTheNotedLog(const Config& config, PendingReset& pending, FileSystem& files) {
  using Noted = PendingReset::Noted;
  if (pending.nextUntouched || pending.nextNode > pending.logCount) return;
  if (pending.noted == Noted::kNothing) return;
  const bool stands = pending.noted == Noted::kLog &&
                      theNotedLogStands(pending.nextLog, files,
                                        files.nameAsWritten(logFileName(config, pending.nextNode)));
  if (!stands) ++pending.nextNode;
  pending.nextUntouched = true;
}

/// Renames or deletes the logs from `pending.nextNode` on and then puts the
/// prepared state file in place. Before each log's operation the record
/// beside TALLIX.DAT is brought up to it, so that a run cut off at any
/// instant leaves the next one to know where to go on. A missing log is
/// reported and passed over. Any other failure ends the run: before the first
/// log was touched, the reset is given up and nothing has changed; after it,
/// the record stays for the next run to finish the reset.
///
/// `resuming` is a reset an earlier run began, which may have been cut off
/// just after the operation on `pending.nextNode`: a backup then finds the
/// log gone or its backup name taken and goes on; a deletion passes over that
/// node, since a log standing there may be one the host began since.
///
/// A record that notes the log it was about to take is settled first
/// (`settleTheNotedLog`), so that `mayBeInPlace` is whether the record said
/// every log was done with before it was.
void workThroughLogs(const Config& config, RunState& state, Platform& platform,
                     PendingReset& pending, bool resuming, bool mayBeInPlace,
                     const ResetHooks& hooks, StepScope& inProgress) {
  Console& console = platform.console;
  FileSystem& files = platform.files;
  const ResetSteps& steps = stepsOf(pending.kind);
  const std::string record = pendingResetPath(config);
  const bool mayBeDone = resuming && !pending.nextUntouched && !mayBeInPlace;
  if (mayBeDone && pending.kind == Kind::kDeletion) ++pending.nextNode;
  const int firstNode = pending.nextNode;
  bool touchedALog = resuming;
  MissingLogs missing;
  for (state.currentNode = firstNode; state.currentNode <= pending.logCount; ++state.currentNode) {
    const int node = state.currentNode;
    inProgress.enter(steps.names);
    std::string log = logFileName(config, node);
    const std::string backup = backupName(config, pending.date, node);
    inProgress.enter(steps.line);
    showLogLine(console, pending.kind, log, backup);
    try {
      // A log a DOS program wrote in other letters goes as it was written.
      log = platform.files.nameAsWritten(log);
      inProgress.enter(steps.noted);
      pending.nextNode = node;
      pending.nextUntouched = false;
      noteTheLog(pending, files, log);
      files.overwrite(record, encodePendingReset(pending));
      state.errorPhase = ErrorPhase::kRenamingOrDeleting;
      inProgress.enter(steps.operation);
      if (pending.kind == Kind::kBackup) {
        files.renameWithoutReplacing(log, backup);
      } else {
        files.remove(log);
      }
      touchedALog = true;
      missing.someLogThere = true;
    } catch (const Error& error) {
      const bool doneBefore = mayBeDone && pending.kind == Kind::kBackup && node == firstNode &&
                              state.errorPhase == ErrorPhase::kRenamingOrDeleting &&
                              meansBackedUpBefore(error);
      if (!doneBefore &&
          handleError(console, state, error, missing) != Outcome::kContinueAfterOperation) {
        state.errorPhase = ErrorPhase::kNone;
        if (touchedALog) {
          pending.nextUntouched = true;
          files.overwrite(record, encodePendingReset(pending));
        } else {
          // Nothing was changed: the statistics stay as they are.
          files.remove(record);
          files.discardLeftoverReplacement(stateFilePath(config));
        }
        throw RunEnded{};
      }
    }
    state.errorPhase = ErrorPhase::kNone;
  }
  reportMissingLogs(console, missing,
                    [&] { return platform.files.entryExists(logFolderOf(config)); });
  inProgress.enter(steps.commit);
  if (!mayBeInPlace) {
    pending.nextNode = pending.logCount + 1;
    files.overwrite(record, encodePendingReset(pending));
  }
  if (hooks.afterTheLogs) hooks.afterTheLogs(pending);
  try {
    files.commitLeftoverReplacement(stateFilePath(config));
  } catch (const Error& error) {
    // The run that was cut off had put it in place already.
    if (!mayBeInPlace || error.code != error_code::kFileNotFound) throw;
  }
  files.remove(record);
}

/// The record of the reset first, flushed, and only then the logs.
void resetLogs(const Config& config, RunState& state, Platform& platform, Kind kind,
               const ResetHooks& hooks) {
  StepScope steps(stepsOf(kind).begin);
  PendingReset pending;
  pending.kind = kind;
  pending.date = platform.clock.dateText();
  pending.time = platform.clock.timeText();
  pending.logCount = state.logCount;
  platform.files.createNew(pendingResetPath(config), encodePendingReset(pending));
  if (hooks.beforeTheLogs) hooks.beforeTheLogs(pending);
  workThroughLogs(config, state, platform, pending, false, false, hooks, steps);
}

/// The bytes of the record of an unfinished reset; nothing when there is none.
std::optional<std::string> recordOfPendingReset(const std::string& record, FileSystem& files) {
  try {
    return readRemaining(*files.openForReading(record));
  } catch (const Error& error) {
    if (error.code != error_code::kFileNotFound) throw;
    return std::nullopt;
  }
}

}  // namespace

void resetWithLogBackup(const Config& config, RunState& state, Platform& platform,
                        const ResetHooks& hooks) {
  resetLogs(config, state, platform, Kind::kBackup, hooks);
}

void resetWithLogDeletion(const Config& config, RunState& state, Platform& platform,
                          const ResetHooks& hooks) {
  resetLogs(config, state, platform, Kind::kDeletion, hooks);
}

std::optional<PendingReset> finishCutOffReset(const Config& config, RunState& state,
                                              Platform& platform, const ResetHooks& hooks) {
  FileSystem& files = platform.files;
  const std::string record = pendingResetPath(config);
  const std::optional<std::string> bytes = recordOfPendingReset(record, files);
  std::optional<PendingReset> pending = bytes ? decodePendingReset(*bytes) : std::nullopt;
  if (!pending) {
    // A record cut off while it was written: no log had been touched yet,
    // since that waits for the whole record.
    if (bytes) files.remove(record);
    files.discardLeftoverReplacement(stateFilePath(config));
    return std::nullopt;
  }
  StepScope steps(stepsOf(pending->kind).begin);
  beginStatusLine(platform.console);
  printText(platform.console, pending->kind == Kind::kBackup ? "*** Finishing the log backup"
                                                             : "*** Finishing the log deletion");
  printText(platform.console, " begun on " + pending->date + " at " + pending->time);
  endLine(platform.console);
  const bool mayBeInPlace = pending->nextNode > pending->logCount;
  settleTheNotedLog(config, *pending, files);
  if (hooks.beforeTheLogs) hooks.beforeTheLogs(*pending);
  workThroughLogs(config, state, platform, *pending, true, mayBeInPlace, hooks, steps);
  return pending;
}
