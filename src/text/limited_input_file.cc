/*
 * Caps reading at a byte offset by keeping its own position in step with the wrapped file's.
 */
#include "text/limited_input_file.h"

#include <algorithm>

void LimitedInputFile::seek(std::int64_t offset) {
  file_.seek(offset);
  position_ = offset;
}

std::size_t LimitedInputFile::read(char* buffer, std::size_t size) {
  // A seek may go past the limit, where the difference below would be negative and turn into a
  // huge size.
  if (position_ >= limit_) return 0;
  const auto allowed = static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(size), limit_ - position_));
  const std::size_t got = file_.read(buffer, allowed);
  position_ += static_cast<std::int64_t>(got);
  return got;
}
