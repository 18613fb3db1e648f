#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

/// A log as a reset found it just before it renamed or deleted it: what
/// tells it from a log the host begins in its place once it is gone. The host
/// only appends to a log, so the same log is the same file, at least as long,
/// with the same bytes where it ended then.
struct NotedLog {
  /// How many of its last bytes are noted.
  static constexpr std::size_t kTailBytes = 64;

  std::optional<FileIdentity> identity;
  std::int64_t length = 0;
  /// Its last bytes, up to `kTailBytes` of them.
  std::string tail;
};

/// What stands at a log's name now, seen against a noted log: its identity,
/// its length, and the bytes where the noted log's tail was (fewer or none
/// where it is shorter).
struct StandingLog {
  std::optional<FileIdentity> identity;
  std::int64_t length = 0;
  std::string bytesAtTheTail;
};

/// Whether `standing` is the log that was noted, grown or not, rather than
/// one the host began since. Where both identities are known they decide
/// against a different file; since a file's number is used again once it is
/// gone, the length and the tail must agree as well.
bool isTheNotedLog(const NotedLog& noted, const StandingLog& standing);

/// A reset with log backup or deletion that has begun and not yet put the new
/// TALLIX.DAT in place, as it is kept beside TALLIX.DAT (`pendingResetPath`):
/// a run cut off between the logs' renames and the new statistics leaves it
/// for the next run, which finishes the reset.
struct PendingReset {
  enum class Kind : char { kBackup = 'B', kDeletion = 'D' };

  Kind kind = Kind::kBackup;
  /// When the reset began (mm-dd-yyyy, hh:mm:ss): the backups are named after
  /// that day, whichever day the reset is finished on.
  std::string date;
  std::string time;
  /// The nodes whose logs it renames or deletes, 1 to `logCount`.
  int logCount = 1;
  /// The nodes below it are done with: renamed, deleted or found missing.
  int nextNode = 1;
  /// Whether `nextNode`'s log is known to be as it was: the reset had not
  /// come to it, or its rename or deletion was refused by an error that ended
  /// the run. Otherwise the run may have been cut off just after the rename
  /// or deletion, before it could note it.
  bool nextUntouched = true;

  /// What a record says of the log at `nextNode` once that is not untouched:
  /// a record of the earlier form says nothing, and the run that finishes it
  /// goes by the kind of reset alone (`logsStillThere`).
  enum class Noted : char { kNothing = '-', kNoLog = 'A', kLog = 'L' };
  Noted noted = Noted::kNothing;
  /// The log noted, for `Noted::kLog`.
  NotedLog nextLog;
};

/// The logs a reset may still take, the ones of the nodes the record says it
/// has not come to: the logs from `first` to the reset's `logCount` surely
/// stand as they were, and `perhaps` is a log it may have taken just before it
/// was cut off, or the one the host began in its place.
struct LogsStillThere {
  int first = 1;
  std::optional<int> perhaps;
};

/// A deletion cut off at a node counts it as done: what stands there may be a
/// log the host began since.
LogsStillThere logsStillThere(const PendingReset& reset);

/// One line of fixed length, so that the progress can be written again over
/// it in place; one length longer than the earlier form's, which decodes too.
std::string encodePendingReset(const PendingReset& reset);

/// The reset that `bytes` describe; nothing when they are not a whole record
/// (a run cut off while it wrote the record, before any log was touched).
std::optional<PendingReset> decodePendingReset(std::string_view bytes);
