/*
 * Sends file operations and the folder walk through symbolic links and checks which links are
 * followed and what is left on disk. The fixture builds a shared folder whose link leads to a
 * private one; a test gives that link an owner with lchown before it acts, since the owner decides
 * whether the walk goes on. A table of operations puts many calls through the same refused link.
 * The last tests call locateGuarded directly, comparing folders by inode and ending a loop of
 * links.
 */
#include "platform/guarded_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "errors/error.h"
#include "platform/files.h"
#include "support/expect_error.h"
#include "support/temp_folder.h"

namespace {

namespace code = error_code;

/// Each operation of the file system that takes a path, on `path`, a name in
/// a folder reached through the link under test; `log` is a file beside the
/// link that an operation may move or link into it.
struct Operation {
  // Shown by SCOPED_TRACE, so that a failure in the loop names its operation.
  const char* what;
  std::function<void(PosixFileSystem&, const std::string& path, const std::string& log)> run;
};

// Goes on to the commit, so that a refusal shows whichever of the steps walks the path.
void replaceWith(PosixFileSystem& files, const std::string& path, const std::string& bytes) {
  auto replacement = files.replace(path);
  replacement->write(bytes);
  replacement->commit();
}

// Names built from the path, such as NAME.moved, stay behind the link and do not exist: a refusal
// there has to come from the folder on the way, not from the last part.
const Operation kOperations[] = {
    {"read",
     [](PosixFileSystem& f, const std::string& p, const std::string&) { f.openForReading(p); }},
    {"log", [](PosixFileSystem& f, const std::string& p, const std::string&) { f.openLog(p); }},
    {"read or create",
     [](PosixFileSystem& f, const std::string& p, const std::string&) { f.readOrCreate(p); }},
    {"database file",
     [](PosixFileSystem& f, const std::string& p, const std::string&) {
       f.openDatabaseFile(p, DatabaseFileAccess::kCreate);
     }},
    {"replace", [](PosixFileSystem& f, const std::string& p,
                   const std::string&) { replaceWith(f, p, "new"); }},
    {"commit a leftover replacement", [](PosixFileSystem& f, const std::string& p,
                                         const std::string&) { f.commitLeftoverReplacement(p); }},
    {"overwrite",
     [](PosixFileSystem& f, const std::string& p, const std::string&) { f.overwrite(p, "new"); }},
    {"create new",
     [](PosixFileSystem& f, const std::string& p, const std::string&) { f.createNew(p, "new"); }},
    {"copy into it",
     [](PosixFileSystem& f, const std::string& p, const std::string& log) { f.copyToNew(log, p); }},
    {"copy out of it", [](PosixFileSystem& f, const std::string& p,
                          const std::string& log) { f.copyToNew(p, log + ".copy"); }},
    {"lock", [](PosixFileSystem& f, const std::string& p,
                const std::string&) { f.lock(p, LockKind::kExclusive, 0); }},
    {"rename into it", [](PosixFileSystem& f, const std::string& p,
                          const std::string& log) { f.renameWithoutReplacing(log, p + ".moved"); }},
    {"rename out of it",
     [](PosixFileSystem& f, const std::string& p, const std::string& log) {
       // The new name stands beside the link, so only the source is reached through it.
       f.renameWithoutReplacing(p, log + ".moved");
     }},
    {"link into it", [](PosixFileSystem& f, const std::string& p,
                        const std::string& log) { f.link(log, p + ".2"); }},
    {"remove", [](PosixFileSystem& f, const std::string& p, const std::string&) { f.remove(p); }},
};

// Uses lstat, so a link is described itself. A failure is recorded and the zeroed struct returned.
struct stat statusOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

/// A shared BBS folder (group-writable, setgid) holding a log and a link
/// BACKUP to a folder of root's elsewhere that holds a file NAME; links are
/// given away with lchown, which only root may do.
class PlantedFolderLink : public ::testing::Test {
 protected:
  // These two ids must differ from each other, from root and from the running user, or linkAllowed
  // would accept a link for another reason than the one under test. No account needs to have them.
  static constexpr uid_t kOtherUser = 4242;
  static constexpr uid_t kFolderOwner = 4343;

  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link away needs root";
    folder.makeDirectory("bbs");
    // Set by chmod, because the umask cuts the mode a folder is created with.
    ASSERT_EQ(::chmod(folder.pathOf("bbs").c_str(), 02775), 0);
    folder.write("bbs/ACTIVITY.1", "log");
    folder.makeDirectory("elsewhere");
    ASSERT_EQ(::chmod(folder.pathOf("elsewhere").c_str(), 0700), 0);
    folder.write("elsewhere/NAME", "root's own");
    // The text is walked from the folder that holds the link: from bbs, ".." leads to the
    // temporary folder and "elsewhere" down again.
    std::filesystem::create_symlink("../elsewhere", folder.pathOf("bbs/BACKUP"));
  }

  // lchown changes the link itself, where chown would change the folder it leads to. A failed
  // ASSERT leaves only this helper; the test goes on.
  void giveLinkTo(uid_t owner) const {
    ASSERT_EQ(::lchown(folder.pathOf("bbs/BACKUP").c_str(), owner, owner), 0);
  }
  // BACKUP is on the way and NAME is the last part, so the link is judged by walkFolders, not by
  // followLink.
  std::string inTheLink() const { return folder.pathOf("bbs/BACKUP/NAME"); }
  std::string log() const { return folder.pathOf("bbs/ACTIVITY.1"); }

  /// The folder elsewhere and the log as they were.
  void expectNothingTouched() const {
    EXPECT_EQ(folder.read("elsewhere/NAME"), "root's own");
    EXPECT_EQ(folder.read("bbs/ACTIVITY.1"), "log");
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.pathOf("elsewhere"))) {
      EXPECT_EQ(entry.path().filename(), "NAME");
      ++entries;
    }
    // The count is checked too: an emptied folder would pass the loop without one comparison.
    EXPECT_EQ(entries, 1);
  }

  TempFolder folder;
  PosixFileSystem files;
};

// Here bbs belongs to root, who also runs the test, so a link of 4242 matches none of the three
// owners linkAllowed accepts.
TEST_F(PlantedFolderLink, AnotherUsersLinkAtAFolderIsRefusedByEveryOperation) {
  giveLinkTo(kOtherUser);
  for (const Operation& operation : kOperations) {
    SCOPED_TRACE(operation.what);
    try {
      operation.run(files, inTheLink(), log());
      ADD_FAILURE() << "the link was followed";
    } catch (const Error& error) {
      EXPECT_EQ(error.code, code::kPathAccess);
      // A file that is not regular is refused with the same code; the detail shows that the link
      // was the reason.
      EXPECT_NE(error.detail.find("a symbolic link of another user"), std::string::npos)
          << error.detail;
    }
    // Checked after each operation, while the trace still names the one that changed something.
    expectNothingTouched();
  }
  // This question is answered with false rather than an Error, although NAME is there.
  EXPECT_FALSE(files.entryExists(inTheLink()));
}

TEST_F(PlantedFolderLink, ALinkOfTheRunningUserTheFoldersOwnerOrRootIsFollowed) {
  // With bbs given to 4343, a link of 4343 passes only as the folder owner's.
  ASSERT_EQ(::chown(folder.pathOf("bbs").c_str(), kFolderOwner, kFolderOwner), 0);
  for (uid_t owner : {kFolderOwner, ::geteuid(), uid_t{0}}) {
    SCOPED_TRACE(owner);
    giveLinkTo(owner);
    EXPECT_TRUE(files.entryExists(inTheLink()));
    EXPECT_EQ(readRemaining(*files.openForReading(inTheLink())), "root's own");
  }
  files.renameWithoutReplacing(log(), folder.pathOf("bbs/BACKUP/ABAK1222.1"));
  EXPECT_EQ(folder.read("elsewhere/ABAK1222.1"), "log");
  EXPECT_FALSE(folder.exists("bbs/ACTIVITY.1"));
}

// The one look at a log with nothing new goes the way an open would.
TEST_F(PlantedFolderLink, AnotherUsersLinkOnTheWayGivesTheLookNothing) {
  giveLinkTo(kOtherUser);
  // The refusal comes back as an empty optional, not as an Error.
  EXPECT_EQ(files.plainFileLength(inTheLink()), std::nullopt);
  expectNothingTouched();
}

TEST_F(PlantedFolderLink, ALinkTheOpenFollowsIsLookedThrough) {
  ASSERT_EQ(::chown(folder.pathOf("bbs").c_str(), kFolderOwner, kFolderOwner), 0);
  for (uid_t owner : {kFolderOwner, ::geteuid()}) {
    SCOPED_TRACE(owner);
    giveLinkTo(owner);
    // A new object each turn, so that nothing kept from the turn before can answer for a link
    // whose owner has changed.
    PosixFileSystem looking;
    EXPECT_EQ(looking.plainFileLength(inTheLink()), 10);
    EXPECT_EQ(readRemaining(*looking.openLog(inTheLink())), "root's own");
  }
}

TEST_F(PlantedFolderLink, ALinkDeeperOnTheWayIsJudgedToo) {
  // The running user's link leads through a folder that holds another
  // user's link.
  folder.makeDirectory("bbs/www");
  std::filesystem::create_symlink("../../elsewhere", folder.pathOf("bbs/www/hop"));
  ASSERT_EQ(::lchown(folder.pathOf("bbs/www/hop").c_str(), kOtherUser, kOtherUser), 0);
  std::filesystem::remove(folder.pathOf("bbs/BACKUP"));
  // BACKUP is made anew by the running user and passes; its text "www/hop" is then walked in a
  // nested call, which meets the link of 4242 in www and refuses it.
  std::filesystem::create_symlink("www/hop", folder.pathOf("bbs/BACKUP"));
  EXPECT_TRUE(failsWith([&] { files.createNew(folder.pathOf("bbs/BACKUP/NEW"), "new"); },
                        code::kPathAccess, 0));
  // There is no x behind hop. The code is still that of a refusal, because hop is judged before x
  // is looked up.
  EXPECT_TRUE(failsWith([&] { files.createNew(folder.pathOf("bbs/www/hop/x/NEW"), "new"); },
                        code::kPathAccess, 0));
  expectNothingTouched();
}

TEST(LocateGuarded, WalksRelativeAbsoluteAndKernelPaths) {
  TempFolder folder;
  folder.makeDirectory("a");
  folder.makeDirectory("a/b");
  std::filesystem::create_symlink("a/b", folder.pathOf("own"));
  const struct stat b = statusOf(folder.pathOf("a/b"));
  // All four lead to a/b. Empty parts and "." are skipped, and ".." is taken after the link: own
  // leads to a/b, ".." to a, then b. Striking out "own/.." as text would look for b in the
  // temporary folder, where there is none.
  for (const std::string& path : {folder.pathOf("a/b/NAME"), folder.pathOf("own/NAME"),
                                  folder.pathOf("a/./b//NAME"), folder.pathOf("own/../b/NAME")}) {
    SCOPED_TRACE(path);
    const GuardedPlace place = locateGuarded(path, FileOperation::kOpen);
    struct stat found {};
    ASSERT_EQ(::fstat(place.folder.get(), &found), 0);
    EXPECT_EQ(found.st_ino, b.st_ino);
    EXPECT_EQ(place.name, "NAME");
  }
  // The system's own links (/dev/fd to /proc/self/fd, the kernel's links in
  // /proc) lead where the kernel says.
  const GuardedPlace standard = locateGuarded("/dev/fd/0", FileOperation::kOpen);
  // Only /dev/fd is walked; the last part is not looked up.
  EXPECT_EQ(standard.name, "0");
  // A file where a folder should be, and a missing folder.
  folder.write("file", "");
  // Opening the file as a folder fails with ENOTDIR; opened again without O_DIRECTORY, it proves
  // to be no link either, and ENOTDIR is thrown.
  EXPECT_TRUE(failsWith([&] { locateGuarded(folder.pathOf("file/NAME"), FileOperation::kOpen); },
                        code::kPathNotFound, 0));
  EXPECT_TRUE(failsWith([&] { locateGuarded(folder.pathOf("none/NAME"), FileOperation::kOpen); },
                        code::kPathNotFound, 0));
}

// The nested walks share one counter by reference: 40 links are followed, and the 41st takes it
// below zero and throws ELOOP.
TEST(LocateGuarded, ALoopOfLinksEnds) {
  TempFolder folder;
  std::filesystem::create_symlink("two", folder.pathOf("one"));
  std::filesystem::create_symlink("one", folder.pathOf("two"));
  EXPECT_TRUE(failsWith([&] { locateGuarded(folder.pathOf("one/NAME"), FileOperation::kOpen); },
                        code::kBadFileName, 0));
}

}  // namespace
