#pragma once

#include <string_view>

/// Whether `path` is written in a form this system's file names do not
/// take: on Linux, a drive letter and colon ("C:") or a backslash, as a
/// TALLIX.CFG copied from DOS names its folders. Such a path would make files
/// literally named "C:\BBS\TALLIX.DAT" in the current folder.
inline bool isForeignPathForm(std::string_view path) {
  const bool driveLetter =
      path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return driveLetter || path.find('\\') != std::string_view::npos;
}
