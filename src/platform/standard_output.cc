/*
 * Works on the descriptor itself, past the buffers of C++ streams: one function judges whether
 * escape sequences make sense there, the other writes all the bytes or throws.
 */
#include "platform/standard_output.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "errors/error.h"
#include "platform/error_codes.h"

bool standardOutputIsTerminal() {
  const char* term = std::getenv("TERM");
  return ::isatty(STDOUT_FILENO) && term != nullptr && *term != '\0' &&
         std::strcmp(term, "dumb") != 0;
}

void writeStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      // Standard output has no folder of its own to be missing.
      throw Error{errorCodeOf(errno, FileOperation::kWrite, /*parentIsDirectory=*/true)};
    }
    // The system may take only part of the bytes, on a pipe for instance; the rest goes round the
    // loop again.
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}
