#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// Pieces of byte texts as the program cuts them: by position, with a shorter
/// rest where the text ends early, and without trailing blanks.

/// Characters `first` (0-based) to `first + count - 1` of `text`, or the shorter
/// rest, possibly empty.
inline std::string_view characters(std::string_view text, std::size_t first, std::size_t count) {
  if (first >= text.size()) return {};
  return text.substr(first, count);
}

/// `text` without the blanks (code 32) at its end; tabs and leading blanks stay.
inline std::string_view withoutTrailingBlanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}
