/*
 * Cuts reads off at the limit; read() goes through readAt() and then moves its own position.
 */
#include "text/limited_input_file.h"

#include <algorithm>

std::size_t LimitedInputFile::read(char* buffer, std::size_t size) {
  const std::size_t got = readAt(buffer, size, position_);
  position_ += static_cast<std::int64_t>(got);
  return got;
}

std::size_t LimitedInputFile::readAt(char* buffer, std::size_t size, std::int64_t offset) {
  // Past the limit, the difference below would be negative and become a huge size_t.
  if (offset >= limit_) return 0;
  const auto allowed = static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(size), limit_ - offset));
  return file_.readAt(buffer, allowed, offset);
}
