/*
 * Turns raw write and fsync calls into all-or-throw steps, with flushFolder ending in flushToDisk.
 */
#include "platform/durable_writes.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/error_codes.h"
#include "platform/guarded_open.h"

void writeAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      throwSystemError(errno, FileOperation::kWrite, path);
    }
    // A short write is no error: if 4 of 10 bytes went, the next turn writes the other 6.
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void flushToDisk(int fd, const std::string& path) {
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    throwSystemError(errno, FileOperation::kFlush, path);
  }
}

void flushFolder(int folder, const std::string& path) {
  // Opening "." from the held descriptor reaches that same folder even if its path was renamed
  // meanwhile.
  Descriptor fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) throwSystemError(errno, FileOperation::kFlush, path);
  flushToDisk(fd.get(), path);
}
