#include "scan/nothing_new.h"

bool holdsNothingNew(std::optional<std::int64_t> length, const NodePosition& stored,
                     std::int64_t readableLimit) {
  if (!length || *length > readableLimit || *length != stored.logLength) return false;
  // Position p resumes at the byte p itself; 0 or less reads from the start.
  const std::int64_t readTo = stored.readPosition >= 1 ? stored.readPosition - 1 : 0;
  return readTo >= *length;
}
