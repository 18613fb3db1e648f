#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "errors/error.h"
#include "support/expect_error.h"
#include "support/fake_file_system.h"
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
    SCOPED_TRACE(testing::Message() << "errno " << c.systemError << " operation "
                                    << static_cast<int>(c.operation) << " parent "
                                    << c.parentIsDirectory);
    EXPECT_EQ(errorCodeOf(c.systemError, c.operation, c.parentIsDirectory), c.code);
  }
}

/// A rename on a file system that cannot refuse to replace in one call.
class RenameByLinkingTest : public ::testing::Test {
 protected:
  RenameByLinkingTest() {
    files.renamesRefuseToReplace = false;
    files.folders.insert("OLD");
    files.files["ACTIVITY.1"] = "log";
  }
  FakeFileSystem files;
  RunState state;
};

TEST_F(RenameByLinkingTest, MovesTheFile) {
  files.renameWithoutReplacing("ACTIVITY.1", "OLD/ABAK1222.1");
  EXPECT_FALSE(files.files.contains("ACTIVITY.1"));
  EXPECT_EQ(files.files["OLD/ABAK1222.1"], "log");
}

TEST_F(RenameByLinkingTest, AnExistingTargetIsFileExistsAndTheSourceStays) {
  files.files["OLD/ABAK1222.1"] = "earlier";
  EXPECT_TRUE(failsWith([&] { files.renameWithoutReplacing("ACTIVITY.1", "OLD/ABAK1222.1"); },
                        code::kFileExists, 0, state));
  EXPECT_EQ(files.files["ACTIVITY.1"], "log");
  EXPECT_EQ(files.files["OLD/ABAK1222.1"], "earlier");
}

TEST_F(RenameByLinkingTest, AFailingRemovalAfterTheLinkIsReported) {
  files.failOn(Op::kRemove, EACCES);
  EXPECT_TRUE(failsWith([&] { files.renameWithoutReplacing("ACTIVITY.1", "OLD/ABAK1222.1"); },
                        code::kPathAccess, 0, state));
}

TEST(RenameWithoutReplacing, AcrossFileSystemsIsARenameAcrossDisks) {
  FakeFileSystem files;
  files.files["ACTIVITY.1"] = "log";
  files.failOn(Op::kRename, EXDEV);
  EXPECT_TRUE(failsWith([&] { files.renameWithoutReplacing("ACTIVITY.1", "/elsewhere/A.1"); },
                        code::kRenameAcrossDisks, 0, RunState{}));
  EXPECT_EQ(files.files["ACTIVITY.1"], "log");
}

// ---- The operating system's files, in a temporary folder

std::string replaced(PosixFileSystem& files, const std::string& path, const std::string& bytes) {
  auto replacement = files.replace(path);
  replacement->write(bytes);
  replacement->commit();
  return bytes;
}

TEST(PosixFileSystem, AReplacementKeepsTheFilesMode) {
  TempFolder folder;
  PosixFileSystem files;
  folder.write("STATS.BBS", "old");
  ASSERT_EQ(::chmod(folder.pathOf("STATS.BBS").c_str(), 0640), 0);
  replaced(files, folder.pathOf("STATS.BBS"), "new");
  struct stat info;
  ASSERT_EQ(::stat(folder.pathOf("STATS.BBS").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(folder.read("STATS.BBS"), "new");
}

TEST(PosixFileSystem, AReplacementOfALinkReplacesItsTargetAndTheLinkStays) {
  TempFolder folder;
  PosixFileSystem files;
  folder.makeDirectory("www");
  folder.write("www/stats.bbs", "old");
  std::filesystem::create_symlink("www/stats.bbs", folder.pathOf("STATS.BBS"));
  replaced(files, folder.pathOf("STATS.BBS"), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(folder.pathOf("STATS.BBS")));
  EXPECT_EQ(folder.read("www/stats.bbs"), "new");
}

TEST(PosixFileSystem, AnUncommittedReplacementLeavesTheOldFileAndNothingBeside) {
  TempFolder folder;
  PosixFileSystem files;
  folder.write("TALLIX.DAT", "old");
  {
    auto replacement = files.replace(folder.pathOf("TALLIX.DAT"));
    replacement->write("new");
  }
  EXPECT_EQ(folder.read("TALLIX.DAT"), "old");
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    EXPECT_EQ(entry.path().filename(), "TALLIX.DAT");
  }
}

TEST(PosixFileSystem, ALogThatIsAFifoIsRefusedWithoutWaiting) {
  TempFolder folder;
  PosixFileSystem files;
  ASSERT_EQ(::mkfifo(folder.pathOf("ACTIVITY.1").c_str(), 0600), 0);
  // A blocking open of a FIFO with no writer would hang here.
  EXPECT_TRUE(failsWith([&] { files.openLog(folder.pathOf("ACTIVITY.1")); }, code::kPathAccess,
                        0, RunState{}));
}

TEST(PosixFileSystem, ASecondExclusiveLockIsNotGiven) {
  TempFolder folder;
  PosixFileSystem files;
  auto first = files.lock(folder.pathOf("TALLIX.LCK"), LockKind::kExclusive, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(files.lock(folder.pathOf("TALLIX.LCK"), LockKind::kExclusive, 0), nullptr);
  first.reset();
  EXPECT_NE(files.lock(folder.pathOf("TALLIX.LCK"), LockKind::kExclusive, 0), nullptr);
}

TEST(PosixFileSystem, ANewFileNeverReplacesAnExistingOne) {
  TempFolder folder;
  PosixFileSystem files;
  folder.write("TALLIX.BAD", "kept");
  EXPECT_TRUE(failsWith([&] { files.createNew(folder.pathOf("TALLIX.BAD"), "other"); },
                        code::kFileExists, 0, RunState{}));
  EXPECT_EQ(folder.read("TALLIX.BAD"), "kept");
  files.createNew(folder.pathOf("TALLIX.NEW"), "new");
  EXPECT_EQ(folder.read("TALLIX.NEW"), "new");
}

TEST(PosixFileSystem, AKeptReplacementOutlivesItsRunUntilItIsPutInPlace) {
  TempFolder folder;
  PosixFileSystem files;
  folder.write("TALLIX.DAT", "old");
  {
    auto replacement = files.replace(folder.pathOf("TALLIX.DAT"));
    replacement->write("new");
    replacement->keep();
  }
  EXPECT_EQ(folder.read("TALLIX.DAT"), "old");
  EXPECT_EQ(folder.read("TALLIX.DAT.tallix-new"), "new");
  files.commitLeftoverReplacement(folder.pathOf("TALLIX.DAT"));
  EXPECT_EQ(folder.read("TALLIX.DAT"), "new");
  EXPECT_FALSE(folder.exists("TALLIX.DAT.tallix-new"));
  // Put in place already: nothing is left to put there.
  EXPECT_TRUE(failsWith([&] { files.commitLeftoverReplacement(folder.pathOf("TALLIX.DAT")); },
                        code::kFileNotFound, 0, RunState{}));
}

TEST(PosixFileSystem, AnOverwriteChangesTheBytesInPlaceAndNeedsTheFile) {
  TempFolder folder;
  PosixFileSystem files;
  folder.write("TALLIX.DAT.reset", "node 001 U\n");
  struct stat before;
  ASSERT_EQ(::stat(folder.pathOf("TALLIX.DAT.reset").c_str(), &before), 0);
  files.overwrite(folder.pathOf("TALLIX.DAT.reset"), "node 002 M\n");
  EXPECT_EQ(folder.read("TALLIX.DAT.reset"), "node 002 M\n");
  struct stat after;
  ASSERT_EQ(::stat(folder.pathOf("TALLIX.DAT.reset").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_TRUE(failsWith([&] { files.overwrite(folder.pathOf("MISSING"), "x"); },
                        code::kFileNotFound, 0, RunState{}));
}

}  // namespace
