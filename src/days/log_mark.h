#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "days/day_rule.h"

// How far the history has read a log: the history's store keeps it, the scan
// goes on from it. A record of its own, so that the scan needs nothing of the
// store, nor the database under it.

/// How far the history has read a node's log, and what it must know to go on.
struct LogMark {
  /// The 1-based position of the first byte the history has not read, as
  /// TALLIX.DAT's read position counts.
  std::int64_t readPosition = 1;
  /// The up to 64 bytes of the log that end at the read position: a log that
  /// no longer holds them there was replaced.
  std::string fingerprint;
  /// The day rule's state after the last line read.
  DayState dayState;
  /// Where the history found the log replaced and TALLIX.DAT read it from
  /// its start too: the digest of the node's record in TALLIX.DAT as that run
  /// found it (`nodeRecordDigest`). While the record is still that (a run cut
  /// off between the history's commit and TALLIX.DAT's), TALLIX.DAT has not
  /// taken the new log's reading, and reads the log from its start again.
  std::optional<std::uint64_t> stateRecordBefore;

  bool operator==(const LogMark&) const = default;
};

/// The fingerprint's size: enough that a log written anew is told from the
/// old one, small enough to check on every run.
inline constexpr std::size_t kFingerprintSize = 64;
