#pragma once

#include <string>
#include <string_view>

/// Writing that a power loss does not undo: all the bytes written, whatever
/// the system takes at a time, then flushed to stable storage with the names
/// of their folder. Each failure throws `Error` naming `path`.

/// Writes all of `bytes` to `fd` at its position.
void writeAll(int fd, std::string_view bytes, const std::string& path);

/// Flushes `fd`'s bytes to stable storage; where the file cannot be flushed
/// (a pipe, a read-only file system) there is nothing to flush.
void flushToDisk(int fd, const std::string& path);

/// Makes a rename or a new name in the folder held by `folder` (an O_PATH
/// descriptor, which cannot be flushed itself) survive a power loss; `path`
/// names it in a report.
void flushFolder(int folder, const std::string& path);
