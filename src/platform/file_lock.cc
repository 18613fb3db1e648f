#include "platform/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "errors/error.h"
#include "platform/files.h"

namespace {

// Short enough that a reader hardly notices the end of a run, long enough not
// to spin.
constexpr std::chrono::milliseconds kPollInterval{20};

}  // namespace

FileLock::FileLock(const std::string& path, Mode mode, std::chrono::milliseconds wait) {
  // Read-only is enough for flock and lets a reader lock a file it may not
  // write; O_CREAT makes a folder in its place fail with EISDIR.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    int systemError = errno;
    throw Error{errorCodeOf(systemError, FileOperation::kOpen, path)};
  }
  const int operation = (mode == Mode::kShared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  // Polling rather than an alarm: no signal reaches the rest of the program.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd_, operation) == 0) {
      held_ = true;
      return;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      int systemError = errno;
      ::close(fd_);
      fd_ = -1;
      throw Error{errorCodeOf(systemError, FileOperation::kOpen, path)};
    }
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kPollInterval,
                                                                              deadline - now));
  }
}

FileLock::~FileLock() {
  // Closing the last descriptor of the open file releases the lock.
  if (fd_ >= 0) ::close(fd_);
}
