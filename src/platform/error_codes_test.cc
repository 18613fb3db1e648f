/*
 * Checks the errno mapping in two steps. A table drives `errorCodeOf` with the folder's state
 * passed in, so no file is needed; then `errorCodeOfPath` is tried on a real temporary folder, to
 * see that it finds that state out by itself. The expected codes are written by name, so the
 * numbers behind them are not checked here.
 */
#include "platform/error_codes.h"

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "errors/error.h"
#include "support/temp_folder.h"

namespace {

using Op = FileOperation;
namespace code = error_code;

TEST(ErrorCodeOf, MapsEachSystemErrorByTheOperationThatMetIt) {
  struct Case {
    int systemError;
    Op operation;
    bool parentIsDirectory;
    int code;
  } cases[] = {
      // A missing file, and a file whose folder is missing.
      {ENOENT, Op::kOpen, true, code::kFileNotFound},
      {ENOENT, Op::kOpen, false, code::kPathNotFound},
      {ENOENT, Op::kRename, true, code::kFileNotFound},
      {ENOENT, Op::kRename, false, code::kPathNotFound},
      // A deletion in a folder that is not there finds no log to delete.
      {ENOENT, Op::kRemove, false, code::kFileNotFound},
      {ENOTDIR, Op::kOpen, true, code::kPathNotFound},
      {EXDEV, Op::kRename, true, code::kRenameAcrossDisks},
      {EEXIST, Op::kRename, true, code::kFileExists},
      {EEXIST, Op::kOpen, true, code::kFileExists},
      {ENOTEMPTY, Op::kRename, true, code::kFileExists},
      {ENOSPC, Op::kWrite, true, code::kDiskFull},
      {EDQUOT, Op::kWrite, true, code::kDiskFull},
      {EFBIG, Op::kWrite, true, code::kDiskFull},
      {ENOSPC, Op::kFlush, true, code::kDiskFull},
      // Refused access: to a name that is changed, or to a file that is opened.
      {EACCES, Op::kRename, true, code::kPathAccess},
      {EACCES, Op::kRemove, true, code::kPathAccess},
      {EPERM, Op::kRemove, true, code::kPathAccess},
      {EACCES, Op::kOpen, true, code::kPermissionDenied},
      {EROFS, Op::kOpen, true, code::kPermissionDenied},
      {EISDIR, Op::kOpen, true, code::kPathAccess},
      {EIO, Op::kRead, true, code::kDeviceFailure},
      {EIO, Op::kOpen, true, code::kDeviceFailure},
      {EMFILE, Op::kOpen, true, code::kTooManyFiles},
      {ENAMETOOLONG, Op::kOpen, true, code::kBadFileName},
      {ENOMEM, Op::kRead, true, code::kOutOfMemory},
      // An error number without a meaning of its own: by the operation.
      {EPROTO, Op::kRename, true, code::kIllegalValue},
      {EPROTO, Op::kRead, true, code::kDeviceFailure},
      {EPROTO, Op::kWrite, true, code::kDeviceFailure},
      {EPROTO, Op::kFlush, true, code::kDeviceFailure},
      {EPROTO, Op::kOpen, true, code::kPathAccess},
      {EPROTO, Op::kRemove, true, code::kPathAccess},
      {EPROTO, Op::kLock, true, code::kPathAccess},
      {EPROTO, Op::kLength, true, code::kPathAccess},
  };
  for (const Case& c : cases) {
    // The rows share one assertion, so the trace says which row failed. The operation is printed
    // as its position in the enumeration: 0 is `kOpen`, 3 is `kRename`.
    SCOPED_TRACE(testing::Message()
                 << "errno " << c.systemError << " operation " << static_cast<int>(c.operation)
                 << " parent " << c.parentIsDirectory);
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
    EXPECT_EQ(errorCodeOf(c.systemError, c.operation, c.parentIsDirectory), c.code);
  }
}

TEST(ErrorCodeOfPath, TellsAMissingFileFromAMissingFolderOnTheDisk) {
  TempFolder folder;
  // Neither file exists and both calls pass the same ENOENT, so the difference in code can come
  // only from looking at the folder: the temporary one is there, "missing" is not.
  EXPECT_EQ(errorCodeOfPath(ENOENT, Op::kOpen, folder.pathOf("TALLIX.CFG")), code::kFileNotFound);
  EXPECT_EQ(errorCodeOfPath(ENOENT, Op::kOpen, folder.pathOf("missing/TALLIX.CFG")),
            code::kPathNotFound);
}

}  // namespace
