#include "platform/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "errors/error.h"
#include "platform/error_codes.h"
#include "platform/guarded_open.h"

namespace {

// Short enough that a reader hardly notices the end of a run, long enough not
// to spin.
constexpr std::chrono::milliseconds kPollInterval{20};

}  // namespace

FileLock::FileLock(const std::string& path, Mode mode, std::chrono::milliseconds wait) {
  // Read-only is enough for flock and lets a reader lock a file it may not
  // write. A reader creates nothing: a run replaces the state file whole, so
  // where there is no lock file to share the file read is whole anyway.
  const WhenMissing whenMissing =
      mode == Mode::kExclusive ? WhenMissing::kCreate : WhenMissing::kFail;
  GuardedFile opened = openGuarded(path, O_RDONLY, whenMissing, FileOperation::kOpen);
  if (!S_ISREG(opened.info.st_mode)) throwRefusal(FileOperation::kOpen, path, "not a regular file");
  created_ = opened.created;
  fd_ = opened.file.release();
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
      throw Error{errorCodeOfPath(systemError, FileOperation::kOpen, path)};
    }
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(kPollInterval, deadline - now));
  }
}

FileLock::~FileLock() {
  // Closing the last descriptor of the open file releases the lock.
  if (fd_ >= 0) ::close(fd_);
}
