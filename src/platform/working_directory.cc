#include "platform/working_directory.h"

#include <cerrno>
#include <unistd.h>

#include "errors/error.h"
#include "platform/error_codes.h"

void changeDirectory(const std::string& path) {
  if (::chdir(path.c_str()) == 0) return;
  int systemError = errno;
  // The folder itself is what is missing, not a file in it.
  throw Error{systemError == ENOENT ? error_code::kPathNotFound
                                    : errorCodeOfPath(systemError, FileOperation::kOpen, path)};
}
