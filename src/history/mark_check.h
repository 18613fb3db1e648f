#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/database.h"

/// A log's mark as the history keeps it, and the check it carries: damage to
/// a mark (a flipped bit in a fingerprint, a read position past the log) must
/// cost only the history, never have TALLIX.DAT read a log again.

/// A row of `logs`, as stored.
struct StoredMark {
  int node = 0;
  std::int64_t readPosition = 1;
  std::string fingerprint = {};
  std::optional<std::string> day = {};
  std::optional<std::string> lastStamp = {};
  std::optional<std::int64_t> stateRecordBefore = {};
};

/// The check of a mark: a digest of every column of its row.
std::int64_t markCheck(const StoredMark& mark);

/// Gives every mark of the history its check: the marks of a history of a
/// layout before the checks, taken as they stand.
void sealLogMarks(Database& database);
