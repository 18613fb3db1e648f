#pragma once

#include <cctype>
#include <cstddef>
#include <string_view>

/// The columns a display file line takes on the caller's screen: the host's
/// colour codes ("@0F@") take none.
inline std::size_t screenColumns(std::string_view line) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const bool code = line[i] == '@' && i + 3 < line.size() && line[i + 3] == '@' &&
                      std::isxdigit(static_cast<unsigned char>(line[i + 1])) &&
                      std::isxdigit(static_cast<unsigned char>(line[i + 2]));
    if (code) {
      i += 3;
    } else {
      ++columns;
    }
  }
  return columns;
}
