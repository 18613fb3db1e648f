#pragma once

#include <cstdint>
#include <optional>

#include "records/records.h"

/// Whether a log that one look found `length` bytes long (nothing where the
/// look could not tell) holds nothing past `stored`, the position its node's
/// record holds: the length recorded, and every byte of it read. Such a log
/// need not be opened: its scan would read no line, find it replaced by no
/// rule and ask the history nothing. One longer than `readableLimit` is
/// opened, to say so.
bool holdsNothingNew(std::optional<std::int64_t> length, const NodePosition& stored,
                     std::int64_t readableLimit);
