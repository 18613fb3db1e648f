/*
 * Checks renaming, replacing, opening, locking, copying and measuring files. The renames run first
 * on a fake file system whose entries are set and read directly and whose operations are told to
 * fail with a chosen errno. The rest drives PosixFileSystem on real files, nearly all in a
 * temporary folder, and judges the outcome with direct system calls such as lstat. Two tables, one
 * of ways to open a file and one of what can stand at a name, run one test body over many cases.
 * Cases that need a foreign owner depend on running as root: some tests skip otherwise, others
 * leave out the ownership checks.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "errors/error.h"
#include "platform/file_lock.h"
#include "support/expect_error.h"
#include "support/fake_file_system.h"
#include "support/temp_folder.h"

namespace {

using Op = FileOperation;
namespace code = error_code;

/// A rename on a file system that cannot refuse to replace in one call.
class RenameByLinkingTest : public ::testing::Test {
 protected:
  // With the flag off, a rename has to go by linking the new name and then removing the old one,
  // which is the path these tests exercise. The folder OLD is there because the targets lie in it.
  RenameByLinkingTest() {
    files.renamesRefuseToReplace = false;
    files.folders.insert("OLD");
    files.files["ACTIVITY.1"] = "log";
  }
  FakeFileSystem files;
};

TEST_F(RenameByLinkingTest, MovesTheFile) {
  files.renameWithoutReplacing("ACTIVITY.1", "OLD/ABAK1222.1");
  EXPECT_FALSE(files.files.contains("ACTIVITY.1"));
  EXPECT_EQ(files.files["OLD/ABAK1222.1"], "log");
}

// The two files hold different bytes, so an overwrite in either direction would show in the checks
// after the error.
TEST_F(RenameByLinkingTest, AnExistingTargetIsFileExistsAndTheSourceStays) {
  files.files["OLD/ABAK1222.1"] = "earlier";
  EXPECT_TRUE(failsWith([&] { files.renameWithoutReplacing("ACTIVITY.1", "OLD/ABAK1222.1"); },
                        code::kFileExists, 0));
  EXPECT_EQ(files.files["ACTIVITY.1"], "log");
  EXPECT_EQ(files.files["OLD/ABAK1222.1"], "earlier");
}

// The link succeeds and the removal of the old name gets EACCES. The error must reach the caller,
// since the move is not finished; which names are left is not checked here.
TEST_F(RenameByLinkingTest, AFailingRemovalAfterTheLinkIsReported) {
  files.failOn(Op::kRemove, EACCES);
  EXPECT_TRUE(failsWith([&] { files.renameWithoutReplacing("ACTIVITY.1", "OLD/ABAK1222.1"); },
                        code::kPathAccess, 0));
}

TEST(RenameWithoutReplacing, AcrossFileSystemsIsARenameAcrossDisks) {
  FakeFileSystem files;
  files.files["ACTIVITY.1"] = "log";
  // EXDEV is what the system gives for a rename between file systems. It must come out as its own
  // code, not as a general access error, and the source must keep its bytes.
  files.failOn(Op::kRename, EXDEV);
  EXPECT_TRUE(failsWith([&] { files.renameWithoutReplacing("ACTIVITY.1", "/elsewhere/A.1"); },
                        code::kRenameAcrossDisks, 0));
  EXPECT_EQ(files.files["ACTIVITY.1"], "log");
}

// ---- The operating system's files, in a temporary folder

std::string replaced(PosixFileSystem& files, const std::string& path, const std::string& bytes) {
  // The bytes go to the pending replacement, and the file at the path changes at the commit. A
  // caller that needs the state between those two steps has to call replace itself.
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
  // The mask drops the file type and keeps the permission and set-id bits: a regular file's
  // 0100640 becomes 0640.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(folder.read("STATS.BBS"), "new");
}

TEST(PosixFileSystem, AReplacementOfALinkReplacesItsTargetAndTheLinkStays) {
  TempFolder folder;
  PosixFileSystem files;
  folder.makeDirectory("www");
  folder.write("www/stats.bbs", "old");
  // The link's text is relative, so it is resolved from the folder that holds the link. A rename
  // onto STATS.BBS itself would turn the link into a regular file and leave www/stats.bbs old; the
  // two checks below catch those two effects.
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
    // The replacement is destroyed at the closing brace without a commit. That has to happen
    // before the folder is listed, because the listing looks for anything it left behind.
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
  EXPECT_TRUE(failsWith([&] { files.openLog(folder.pathOf("ACTIVITY.1")); }, code::kPathAccess, 0));
}

TEST(PosixFileSystem, ReadsAtAnOffsetLeaveTheReadPositionWhereItWas) {
  TempFolder folder;
  PosixFileSystem files;
  folder.write("ACTIVITY.1", "0123456789");
  const auto log = files.openLog(folder.pathOf("ACTIVITY.1"));
  log->seek(2);
  char bytes[4] = {};
  // Three bytes from offset 6 of "0123456789" are "678". Offset 10 is the end of the file and
  // gives 0 bytes, not an error. The plain read afterwards still starts at 2, where seek put it,
  // and gives "23".
  ASSERT_EQ(log->readAt(bytes, 3, 6), 3u);
  EXPECT_EQ(std::string(bytes, 3), "678");
  EXPECT_EQ(log->readAt(bytes, 4, 10), 0u);
  ASSERT_EQ(log->read(bytes, 2), 2u);
  EXPECT_EQ(std::string(bytes, 2), "23");
}

TEST(PosixFileSystem, ASecondExclusiveLockIsNotGiven) {
  TempFolder folder;
  PosixFileSystem files;
  // Both requests come from one process. A plain POSIX record lock belongs to the process and
  // would be granted a second time, so the lock has to tell apart two holders within a process as
  // well.
  auto first = files.lock(folder.pathOf("TALLIX.LCK"), LockKind::kExclusive, 0);
  ASSERT_NE(first, nullptr);
  // A lock held elsewhere is an ordinary outcome, reported as null and not as an Error.
  EXPECT_EQ(files.lock(folder.pathOf("TALLIX.LCK"), LockKind::kExclusive, 0), nullptr);
  // Destroying the held lock releases it, so the same request then succeeds.
  first.reset();
  EXPECT_NE(files.lock(folder.pathOf("TALLIX.LCK"), LockKind::kExclusive, 0), nullptr);
}

struct stat statusOf(const std::string& path) {
  // Uses lstat, so a link is described itself and not the file it leads to. The zeroed struct
  // means that a failed call, which is recorded as a test failure, still returns defined values.
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

/// Each way of opening a file, on the name `name` of `folder`.
struct Opening {
  const char* what;
  // Whatever the call returns is dropped inside it, so a lock taken by one entry is released
  // before the next entry is tried.
  std::function<void(PosixFileSystem&, const std::string&)> open;
};

// Two tests run the whole table, one on another user's link and one on a FIFO without a peer, and
// both expect kPathAccess from every entry. A way of opening added here must refuse both. The copy
// entry writes to the name with ".copy" added, which the tests check was not made.
const Opening kOpenings[] = {
    {"read", [](PosixFileSystem& files, const std::string& path) { files.openForReading(path); }},
    {"log", [](PosixFileSystem& files, const std::string& path) { files.openLog(path); }},
    {"read or create",
     [](PosixFileSystem& files, const std::string& path) { files.readOrCreate(path); }},
    {"replace",
     [](PosixFileSystem& files, const std::string& path) { replaced(files, path, "new"); }},
    {"copy", [](PosixFileSystem& files,
                const std::string& path) { files.copyToNew(path, path + ".copy"); }},
    {"exclusive lock", [](PosixFileSystem& files,
                          const std::string& path) { files.lock(path, LockKind::kExclusive, 0); }},
    {"shared lock", [](PosixFileSystem& files,
                       const std::string& path) { files.lock(path, LockKind::kShared, 0); }},
};

/// A shared BBS folder (group-writable, setgid) with a secret beside it and a
/// link to the secret in it; links are given away with lchown, which only
/// root may do.
class PlantedLink : public ::testing::Test {
 protected:
  // Plain numbers are enough, as chown does not need an account to exist. The two must differ from
  // each other and from root, so that a link's owner matches exactly one of the cases tested.
  static constexpr uid_t kOtherUser = 4242;
  static constexpr uid_t kFolderOwner = 4343;

  void SetUp() override {
    // A skip in SetUp also keeps the test body from running.
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link away needs root";
    folder.makeDirectory("bbs");
    // Set by chmod because the mode given when a folder is made is reduced by the umask.
    ASSERT_EQ(::chmod(folder.pathOf("bbs").c_str(), 02775), 0);
    folder.write("secret", "root's own");
    ASSERT_EQ(::chmod(folder.pathOf("secret").c_str(), 0600), 0);
    std::filesystem::create_symlink(folder.pathOf("secret"), link());
  }

  std::string link() const { return folder.pathOf("bbs/NAME"); }
  // Changes the owner of the link itself; chown would follow it and give the secret away instead.
  void giveLinkTo(uid_t owner) const { ASSERT_EQ(::lchown(link().c_str(), owner, owner), 0); }

  /// Only the link in the folder; the secret as it was.
  void expectNothingTouched() const {
    EXPECT_EQ(folder.read("secret"), "root's own");
    EXPECT_EQ(statusOf(folder.pathOf("secret")).st_mode & 07777, 0600u);
    // The loop alone would pass on an empty folder. The count also shows that the link is still
    // there, while the names show that no temporary file or copy was left.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.pathOf("bbs"))) {
      EXPECT_EQ(entry.path().filename(), "NAME");
      ++entries;
    }
    EXPECT_EQ(entries, 1);
  }

  TempFolder folder;
  PosixFileSystem files;
};

TEST_F(PlantedLink, AnotherUsersLinkIsRefusedByEveryOpening) {
  giveLinkTo(kOtherUser);
  for (const Opening& opening : kOpenings) {
    SCOPED_TRACE(opening.what);
    // Catches the error by hand to look at its detail: the code alone would also match an access
    // error with another cause.
    try {
      opening.open(files, link());
      ADD_FAILURE() << "the link was followed";
    } catch (const Error& error) {
      EXPECT_EQ(error.code, code::kPathAccess);
      EXPECT_NE(error.detail.find("a symbolic link of another user"), std::string::npos)
          << error.detail;
    }
    expectNothingTouched();
  }
}

TEST_F(PlantedLink, ALinkOfTheFoldersOwnerOrOfTheRunningUserIsFollowed) {
  // The folder gets an owner other than the running user, so the loop tests the two permitted
  // owners apart from each other.
  ASSERT_EQ(::chown(folder.pathOf("bbs").c_str(), kFolderOwner, kFolderOwner), 0);
  for (uid_t owner : {kFolderOwner, ::geteuid()}) {
    SCOPED_TRACE(owner);
    giveLinkTo(owner);
    EXPECT_EQ(files.readOrCreate(link()), "root's own");
  }
  // The last pass gave the link to the running user, so the replacement goes through that link,
  // changes the secret and leaves the link standing.
  replaced(files, link(), "replaced");
  EXPECT_EQ(folder.read("secret"), "replaced");
  EXPECT_TRUE(std::filesystem::is_symlink(link()));
}

TEST_F(PlantedLink, ALinkOnTheWayToTheFileIsJudgedToo) {
  // The running user's link leads to another user's link.
  folder.makeDirectory("other");
  std::filesystem::create_symlink(folder.pathOf("secret"), folder.pathOf("other/hop"));
  ASSERT_EQ(::lchown(folder.pathOf("other/hop").c_str(), kOtherUser, kOtherUser), 0);
  std::filesystem::remove(link());
  // Read from bbs, "../other/hop" leads to the hop in the folder beside it. The running user makes
  // this link, so it passes by itself and the refusal has to come from the second link, owned by
  // kOtherUser.
  std::filesystem::create_symlink("../other/hop", link());
  EXPECT_TRUE(failsWith([&] { files.readOrCreate(link()); }, code::kPathAccess, 0));
  EXPECT_EQ(folder.read("secret"), "root's own");
}

TEST(PosixFileSystem, AFifoInAFilesPlaceIsRefusedWithoutWaiting) {
  for (const Opening& opening : kOpenings) {
    SCOPED_TRACE(opening.what);
    // A new folder for every entry, so that nothing an earlier opening left can affect the next
    // one.
    TempFolder folder;
    PosixFileSystem files;
    ASSERT_EQ(::mkfifo(folder.pathOf("NAME").c_str(), 0600), 0);
    // A blocking open of a FIFO without a reader or a writer would hang here.
    EXPECT_TRUE(
        failsWith([&] { opening.open(files, folder.pathOf("NAME")); }, code::kPathAccess, 0));
    // The FIFO must still be there: a replacement that renamed a regular file over it would have
    // succeeded.
    EXPECT_TRUE(S_ISFIFO(statusOf(folder.pathOf("NAME")).st_mode));
    EXPECT_FALSE(folder.exists("NAME.copy"));
  }
}

TEST(PosixFileSystem, AFifoThatAProgramReadsTakesTheReplacementInPlace) {
  TempFolder folder;
  PosixFileSystem files;
  ASSERT_EQ(::mkfifo(folder.pathOf("STATS.BBS").c_str(), 0600), 0);
  // O_NONBLOCK lets this open return while there is no writer. With a reader present the
  // replacement is accepted, unlike the same call in the test before.
  const int reader = ::open(folder.pathOf("STATS.BBS").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  replaced(files, folder.pathOf("STATS.BBS"), "display");
  char bytes[16] = {};
  // The seven bytes of "display" stay in the pipe after the writer is done, as long as this reader
  // is open. The zeroed buffer is longer than the text, so it ends in a null for the string made
  // from it.
  EXPECT_EQ(::read(reader, bytes, sizeof bytes), 7);
  EXPECT_EQ(std::string(bytes), "display");
  ::close(reader);
  EXPECT_TRUE(S_ISFIFO(statusOf(folder.pathOf("STATS.BBS")).st_mode));
}

TEST(PosixFileSystem, ACharacterDeviceTakesTheReplacementInPlace) {
  PosixFileSystem files;
  // Renaming a regular file over the device would destroy it for the whole system, so the bytes
  // have to be written to the device itself.
  replaced(files, "/dev/null", "display");
  EXPECT_TRUE(S_ISCHR(statusOf("/dev/null").st_mode));
}

TEST(PosixFileSystem, NewFilesGet0644LessTheUmask) {
  TempFolder folder;
  PosixFileSystem files;
  // With no umask the requested mode shows unchanged. Under the common 022, a request for 0666
  // would also end as 0644 and go unnoticed.
  const mode_t umaskBefore = ::umask(0);
  files.createNew(folder.pathOf("NEW"), "new");
  files.readOrCreate(folder.pathOf("TALLIX.DAT"));
  replaced(files, folder.pathOf("STATS.BBS"), "display");
  // The returned lock is dropped at once, and the file is still examined below: releasing a lock
  // leaves its file in place.
  files.lock(folder.pathOf("TALLIX.LCK"), LockKind::kExclusive, 0);
  ::umask(umaskBefore);
  for (const char* name : {"NEW", "TALLIX.DAT", "STATS.BBS", "TALLIX.LCK"}) {
    EXPECT_EQ(statusOf(folder.pathOf(name)).st_mode & 07777, 0644u) << name;
  }
}

TEST(PosixFileSystem, ACopyKeepsTheOwnerAndModeOfItsFile) {
  TempFolder folder;
  PosixFileSystem files;
  folder.write("TALLIX.DAT", "damaged");
  // 0600 differs from the 0644 that new files get by default, so a copy made like any new file
  // would fail the check.
  ASSERT_EQ(::chmod(folder.pathOf("TALLIX.DAT").c_str(), 0600), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(folder.pathOf("TALLIX.DAT").c_str(), 4242, 4343), 0);
  }
  files.copyToNew(folder.pathOf("TALLIX.DAT"), folder.pathOf("TALLIX.DAT.invalid"));
  EXPECT_EQ(folder.read("TALLIX.DAT.invalid"), "damaged");
  const struct stat copy = statusOf(folder.pathOf("TALLIX.DAT.invalid"));
  EXPECT_EQ(copy.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(copy.st_uid, 4242u);
    EXPECT_EQ(copy.st_gid, 4343u);
  }
  // The name of the copy is taken now, so a second copy is refused instead of overwriting the
  // first.
  EXPECT_TRUE(failsWith(
      [&] { files.copyToNew(folder.pathOf("TALLIX.DAT"), folder.pathOf("TALLIX.DAT.invalid")); },
      code::kFileExists, 0));
}

TEST(PosixFileSystem, TheKernelsOwnLinksAreFollowed) {
  PosixFileSystem files;
  // /dev/stdout leads through /proc/self/fd/1, a link whose text is no path
  // to follow: the file it stands for has no name any more.
  const int saved = ::dup(STDOUT_FILENO);
  TempFolder folder;
  // The open descriptor keeps the file alive after its name is gone. The mode must include
  // reading, because opening through the descriptor's link checks the file's permissions anew,
  // though this descriptor is for writing.
  const int out = ::open(folder.pathOf("out").c_str(), O_WRONLY | O_CREAT, 0600);
  ::unlink(folder.pathOf("out").c_str());
  ::dup2(out, STDOUT_FILENO);
  ::close(out);
  // An expectation that does not end the test on failure, so that the lines below still give the
  // process its standard output back.
  EXPECT_NO_THROW(files.openForReading("/dev/stdout"));
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
}

TEST(PosixFileSystem, ANewFileNeverReplacesAnExistingOne) {
  TempFolder folder;
  PosixFileSystem files;
  folder.write("TALLIX.BAD", "kept");
  EXPECT_TRUE(failsWith([&] { files.createNew(folder.pathOf("TALLIX.BAD"), "other"); },
                        code::kFileExists, 0));
  // The error alone would not show whether the file had been emptied first, so its bytes are read
  // back.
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
    // Without this call the new bytes would vanish with the object. With it they stay beside the
    // target under the name ending in ".tallix-new", and the target keeps its old bytes.
    replacement->keep();
  }
  EXPECT_EQ(folder.read("TALLIX.DAT"), "old");
  EXPECT_EQ(folder.read("TALLIX.DAT.tallix-new"), "new");
  // Takes just the target's path and finds the kept file by its name, so it needs nothing from the
  // object that wrote it.
  files.commitLeftoverReplacement(folder.pathOf("TALLIX.DAT"));
  EXPECT_EQ(folder.read("TALLIX.DAT"), "new");
  EXPECT_FALSE(folder.exists("TALLIX.DAT.tallix-new"));
  // Put in place already: nothing is left to put there.
  EXPECT_TRUE(failsWith([&] { files.commitLeftoverReplacement(folder.pathOf("TALLIX.DAT")); },
                        code::kFileNotFound, 0));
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
  // The same inode shows that the file was written in place; a rename would have brought a new
  // one. Both texts are 11 bytes long, so a change of length is not covered.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_TRUE(
      failsWith([&] { files.overwrite(folder.pathOf("MISSING"), "x"); }, code::kFileNotFound, 0));
}

/// A data folder whose TALLIX.DAT belongs to the BBS's user (when the test
/// runs as root, who alone can give it away), named as the model of new files.
class ModelOfNewFiles : public ::testing::Test {
 protected:
  static constexpr uid_t kBbsUser = 4242;
  static constexpr gid_t kBbsGroup = 4343;

  void SetUp() override {
    folder.write("TALLIX.DAT", "state");
    if (root) {
      ASSERT_EQ(::chown(folder.pathOf("TALLIX.DAT").c_str(), kBbsUser, kBbsGroup), 0);
    }
    // Comes after the chown, because changing the owner of an executable file can clear its setgid
    // bit. That bit and the execute bits are there so that the tests can see them left out of new
    // files.
    ASSERT_EQ(::chmod(folder.pathOf("TALLIX.DAT").c_str(), 02770), 0);
    files.newFilesLike(folder.pathOf("TALLIX.DAT"));
  }

  /// Makes each file a run makes in the data folder, as the run makes it.
  void createTheDataFolderFiles() {
    files.createNew(folder.pathOf("TALLIX.DB.behind"), "");
    files.createNew(folder.pathOf("TALLIX.DAT.reset"), "record");
    auto display = files.replace(folder.pathOf("STATS.BBS"));
    display->write("display");
    display->commit();
    lock = files.lock(folder.pathOf("TALLIX.LCK"), LockKind::kExclusive, 0);
    // Made before the journal, which is given the database's path as the file to take after. The
    // lock and both database files are kept in members, so they stay open while the test looks at
    // the folder.
    database = files.openDatabaseFile(folder.pathOf("TALLIX.DB"), DatabaseFileAccess::kCreate);
    journal = files.openDatabaseFile(folder.pathOf("TALLIX.DB-journal"),
                                     DatabaseFileAccess::kCreate, folder.pathOf("TALLIX.DB"));
  }

  const bool root = ::geteuid() == 0;
  TempFolder folder;
  PosixFileSystem files;
  // Declared after the folder, so these handles are destroyed, and their files closed, before the
  // folder is.
  std::unique_ptr<HeldLock> lock;
  std::unique_ptr<DatabaseFile> database, journal;
};

// Must name the same files that createTheDataFolderFiles makes; a file added there is not checked
// until it is listed here.
const char* const kDataFolderFiles[] = {"TALLIX.DB.behind", "TALLIX.DAT.reset",
                                        "STATS.BBS",        "TALLIX.LCK",
                                        "TALLIX.DB",        "TALLIX.DB-journal"};

TEST_F(ModelOfNewFiles, FilesMadeBesideTheModelTakeItsOwnerGroupAndModeLessExecution) {
  createTheDataFolderFiles();
  for (const char* name : kDataFolderFiles) {
    SCOPED_TRACE(name);
    const struct stat made = statusOf(folder.pathOf(name));
    // 02770 without setgid and execute is 0660. The umask is left as it is, and a usual 022 would
    // cut this to 0640, so the mode has to be given regardless of it.
    EXPECT_EQ(made.st_mode & 07777, 0660u);
    if (root) {
      EXPECT_EQ(made.st_uid, kBbsUser);
      EXPECT_EQ(made.st_gid, kBbsGroup);
    }
  }
  // The model itself, and files that were there before, are as they were.
  EXPECT_EQ(statusOf(folder.pathOf("TALLIX.DAT")).st_mode & 07777, 02770u);
  EXPECT_EQ(folder.read("TALLIX.DAT.reset"), "record");
}

TEST_F(ModelOfNewFiles, FilesElsewhereAndFilesWithoutAModelAreMadeAsBefore) {
  folder.makeDirectory("www");
  const mode_t umaskBefore = ::umask(0);
  // Made while the model still exists, so it is the other folder that keeps the model from
  // applying.
  files.createNew(folder.pathOf("www/NEW"), "new");
  // The model was named in SetUp and goes away only now. The files made next get the default mode,
  // so the model is looked at when a file is made, not remembered from when it was named.
  std::filesystem::remove(folder.pathOf("TALLIX.DAT"));
  createTheDataFolderFiles();
  ::umask(umaskBefore);
  EXPECT_EQ(statusOf(folder.pathOf("www/NEW")).st_mode & 07777, 0644u);
  EXPECT_EQ(statusOf(folder.pathOf("www/NEW")).st_uid, ::geteuid());
  for (const char* name : kDataFolderFiles) {
    SCOPED_TRACE(name);
    const struct stat made = statusOf(folder.pathOf(name));
    EXPECT_EQ(made.st_uid, ::geteuid());
    // The journal is for the database's eyes: the database's mode.
    EXPECT_EQ(made.st_mode & 07777, 0644u);
  }
}

TEST_F(ModelOfNewFiles, AModelReachedThroughAnAllowedLinkCountsForTheLinksFolder) {
  // TALLIX.DAT on another disk: what matters is the folder of its name.
  folder.makeDirectory("data");
  std::filesystem::rename(folder.pathOf("TALLIX.DAT"), folder.pathOf("real.dat"));
  std::filesystem::create_symlink("../real.dat", folder.pathOf("data/TALLIX.DAT"));
  // Names the link as the model. The new file gets 0660 from the 02770 of the file behind the
  // link; the link's own mode, 0777 on Linux, would have given 0666. The folder that counts is
  // data, where the link is, not the one with real.dat.
  files.newFilesLike(folder.pathOf("data/TALLIX.DAT"));
  files.createNew(folder.pathOf("data/TALLIX.DB.behind"), "");
  EXPECT_EQ(statusOf(folder.pathOf("data/TALLIX.DB.behind")).st_mode & 07777, 0660u);
}

// ---- One look at a log's length

/// What stands at a name, made in `folder`.
struct Standing {
  const char* what;
  std::function<void(const TempFolder&)> make;
  // Empty when no plain file stands at the name, which is not the same as 0, the length of an
  // empty file.
  std::optional<std::int64_t> length;
};

// The running user's own link gives no length here, although opening a file follows such a link: a
// look at the length judges what stands at the name itself.
const Standing kStandings[] = {
    {"a regular file", [](const TempFolder& f) { f.write("NAME", "0123456789"); }, 10},
    {"an empty file", [](const TempFolder& f) { f.write("NAME", ""); }, 0},
    {"nothing", [](const TempFolder&) {}, std::nullopt},
    {"the running user's link to a file",
     [](const TempFolder& f) {
       f.write("target", "0123456789");
       std::filesystem::create_symlink("target", f.pathOf("NAME"));
     },
     std::nullopt},
    {"a dangling link",
     [](const TempFolder& f) { std::filesystem::create_symlink("gone", f.pathOf("NAME")); },
     std::nullopt},
    {"a FIFO", [](const TempFolder& f) { ASSERT_EQ(::mkfifo(f.pathOf("NAME").c_str(), 0600), 0); },
     std::nullopt},
    {"a folder", [](const TempFolder& f) { f.makeDirectory("NAME"); }, std::nullopt},
};

TEST(PlainFileLength, OnlyARegularFileAtTheNameItselfHasALength) {
  for (const Standing& standing : kStandings) {
    SCOPED_TRACE(standing.what);
    TempFolder folder;
    PosixFileSystem files;
    standing.make(folder);
    EXPECT_EQ(files.plainFileLength(folder.pathOf("NAME")), standing.length);
  }
}

TEST(PlainFileLength, EachLookSeesTheFileAsItIsNowInTheFolderItHolds) {
  TempFolder folder;
  PosixFileSystem files;
  folder.makeDirectory("bbs");
  folder.write("bbs/ACTIVITY.1", "one");
  EXPECT_EQ(files.plainFileLength(folder.pathOf("bbs/ACTIVITY.1")), 3);
  // The same file system object makes all the looks, so anything it keeps between them must not
  // give an old answer: "one" is 3 bytes, with "two" added it is 6, and a removed file gives
  // nothing.
  folder.append("bbs/ACTIVITY.1", "two");
  folder.write("bbs/ACTIVITY.2", "three");
  EXPECT_EQ(files.plainFileLength(folder.pathOf("bbs/ACTIVITY.1")), 6);
  EXPECT_EQ(files.plainFileLength(folder.pathOf("bbs/ACTIVITY.2")), 5);
  std::filesystem::remove(folder.pathOf("bbs/ACTIVITY.2"));
  EXPECT_EQ(files.plainFileLength(folder.pathOf("bbs/ACTIVITY.2")), std::nullopt);
  // A folder that is not there gives nothing, and is looked for again.
  EXPECT_EQ(files.plainFileLength(folder.pathOf("later/ACTIVITY.1")), std::nullopt);
  folder.makeDirectory("later");
  folder.write("later/ACTIVITY.1", "x");
  EXPECT_EQ(files.plainFileLength(folder.pathOf("later/ACTIVITY.1")), 1);
  // Here a regular file stands where the path needs a folder. That too gives nothing and is not an
  // error.
  EXPECT_EQ(files.plainFileLength(folder.pathOf("bbs/ACTIVITY.1/x")), std::nullopt);
}

/// A user and group of the BBS's, for a look made as that user.
constexpr uid_t kBbsUser = 4242;
constexpr gid_t kBbsGroup = 4343;
constexpr gid_t kOtherGroup = 4444;

/// A file the open refuses to the user it reads as gives nothing: the owner's
/// bits count for its owner, the group's for its group, the others' for the
/// rest. The looks are made in a child that has become the BBS's user, which
/// only root can make.
TEST(PlainFileLength, AFileTheUserMayNotReadByItsModeGivesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "becoming another user needs root";
  struct File {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool readable;
  };
  // One class of bits decides, with no falling back to the next. In 0244 the owner has no read bit
  // and is refused though others may read; in 0604 the same happens to a member of the group. For
  // the files of user and group 0 the child counts as one of the others.
  const File kFiles[] = {
      {"others may read", 0, 0, 0644, true},
      {"only its owner and group may read", 0, 0, 0640, false},
      {"its owner may not read", kBbsUser, kOtherGroup, 0244, false},
      {"its group may read", 0, kBbsGroup, 0040, true},
      {"its group may not read", 0, kBbsGroup, 0604, false},
  };
  TempFolder folder;
  // The child needs search permission on the folder to reach the files in it, whatever their
  // modes.
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
  for (std::size_t i = 0; i < std::size(kFiles); ++i) {
    const std::string name = "ACTIVITY." + std::to_string(i);
    folder.write(name, "log");
    ASSERT_EQ(::chown(folder.pathOf(name).c_str(), kFiles[i].owner, kFiles[i].group), 0);
    ASSERT_EQ(::chmod(folder.pathOf(name).c_str(), kFiles[i].mode), 0);
  }
  // Becoming another user cannot be undone by the process that does it, so a child does it and the
  // parent stays root for the rest of the run.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child has to end in _exit: returning from here would run destructors on its copies of the
  // parent's objects and carry on with the remaining tests a second time.
  if (child == 0) {
    // Bit i set: file i looked at as the open would find it.
    int agreeing = 0;
    // The order matters: after setuid the process may no longer change its groups. The
    // supplementary groups are dropped so that root's do not open the 0640 file. If a step fails,
    // no bit is set and every file is reported.
    if (::setgroups(0, nullptr) == 0 && ::setgid(kBbsGroup) == 0 && ::setuid(kBbsUser) == 0) {
      PosixFileSystem files;
      for (std::size_t i = 0; i < std::size(kFiles); ++i) {
        const std::string path = folder.pathOf("ACTIVITY." + std::to_string(i));
        // A real open as the same user confirms the table's expectation, so a mistake in the table
        // is not taken for one in plainFileLength.
        const bool opens = ::open(path.c_str(), O_RDONLY | O_CLOEXEC) >= 0;
        const bool looked = files.plainFileLength(path) == std::optional<std::int64_t>(3);
        // The bits travel in the exit status, which holds eight, so the table can have at most
        // eight files. Five files in agreement give 31.
        if (opens == kFiles[i].readable && looked == kFiles[i].readable) agreeing |= 1 << i;
      }
    }
    ::_exit(agreeing);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child ended by a signal has no exit status to take the bits from.
  ASSERT_TRUE(WIFEXITED(status));
  for (std::size_t i = 0; i < std::size(kFiles); ++i) {
    EXPECT_TRUE((WEXITSTATUS(status) >> i) & 1) << kFiles[i].name;
  }
}

}  // namespace
