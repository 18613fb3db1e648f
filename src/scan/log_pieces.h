#pragma once

#include <cstdint>
#include <optional>

#include "days/day.h"
#include "platform/files.h"

/// Where a log's new lines may be cut into pieces that threads count apart,
/// so that the pieces' counts, added in order, are those of one pass: at the
/// start of a line
/// - that follows a carriage return and line feed ending a line of text (the
///   byte before them no NUL, 1A, line feed or carriage return), and itself
///   begins with such a byte, so that the reader takes the same lines from
///   there on however it came there;
/// - that is plain text up to its carriage return (no NUL, 1A or line feed),
///   begins with a time stamp and holds a connect text with a real date: the
///   day rule stands the same after it whatever came before.
/// Returns the first such start at or past `from` and before `until`, or
/// nothing. Reads `log` at offsets only.
std::optional<std::int64_t> nextPieceStart(InputFile& log, std::int64_t from, std::int64_t until,
                                           Day runDate);
