// A BBS folder that a group may write to (mode 2775, as shared BBS folders
// are), where a member of the group has put symbolic links and FIFOs in the
// places of TALLIX's files: a link the member made is never followed, no run
// waits on a FIFO, and a refused file ends the run at its own step with the
// other files as they were. Links are given away with lchown, which only root
// may do; those tests are skipped for other users.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/console_lines.h"
#include "support/e2e.h"

namespace {

namespace fs = std::filesystem;

const std::string kPrepared = "2026-12-21 07:00:00";
const std::string kNow = "2026-12-22 10:00:00";
/// A member of the BBS's group, not the folder's owner.
constexpr uid_t kGroupMember = 4242;
const std::string kSecret = "root's own secret\n";

const std::string kLog1 =
    "08:02:11 Jane Miller connected at 28800 bps on Mon, 12-21-26\r\n"
    "08:14:30 Jane Miller Signed off. Time Logged: 12 with 1 calls today\r\n";
const std::string kLog2 =
    "21:05:00 Carl Wu connected at 2400 bps on Mon, 12-21-26\r\n"
    "21:30:00 Carl Wu Signed off. Time Logged: 25 with 1 calls today\r\n";

/// Every entry of `folder` by name: a file's bytes, a link's target, or the
/// kind of anything else.
std::map<std::string, std::string> entriesOf(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename();
    if (entry.is_symlink()) {
      entries[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      entries[name] = std::string(std::istreambuf_iterator<char>(in), {});
    } else {
      entries[name] = "(not a regular file)";
    }
  }
  return entries;
}

mode_t modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

/// The three lines of an error report, as the console shows them.
std::string reportOf(int code, int step) {
  std::string text;
  for (const std::string& line : errorReport(code, step)) text += line + "\n";
  return text;
}

/// A shared BBS folder of two nodes, prepared and scanned once, with both logs
/// grown since; and a secret of root's outside it that links may aim at.
class SharedBbs : public BbsFolder {
 public:
  SharedBbs() {
    ::chmod(path().c_str(), 02775);
    writeConfig("Night Owl BBS", "", "STATS.BBS", "2", "CN1", "");
    runTallix(*this, kPrepared);
    write("ACTIVITY.1", kLog1);
    write("ACTIVITY.2", kLog2);
    runTallix(*this, kPrepared);
    append("ACTIVITY.1", kLog1);
    append("ACTIVITY.2", kLog2);
    elsewhere.write("secret", kSecret);
    ::chmod(elsewhere.pathOf("secret").c_str(), 0600);
  }

  /// Puts a link to the secret in the place of `name`, owned by `owner`.
  void plantLink(const std::string& name, uid_t owner) const {
    fs::remove(pathOf(name));
    fs::create_symlink(elsewhere.pathOf("secret"), pathOf(name));
    if (::lchown(pathOf(name).c_str(), owner, owner) != 0) ADD_FAILURE() << "lchown " << name;
  }

  void plantFifo(const std::string& name) const {
    fs::remove(pathOf(name));
    if (::mkfifo(pathOf(name).c_str(), 0666) != 0) ADD_FAILURE() << "mkfifo " << name;
  }

  void expectSecretUntouched() const {
    EXPECT_EQ(entriesOf(elsewhere.path()),
              (std::map<std::string, std::string>{{"secret", kSecret}}));
    EXPECT_EQ(modeOf(elsewhere.pathOf("secret")), 0600u);
  }

  TempFolder elsewhere;
};

/// A file refused where it stands, and what the run does about it.
struct Refusal {
  std::string name;
  int step;
  /// Whether the run ends there (a log costs only its own node).
  bool endsTheRun;
};

const Refusal kRefusals[] = {
    {"TALLIX.CFG", 10, true}, {"TALLIX.LCK", 23, true},  {"TALLIX.DAT", 23, true},
    {"STATS.BBS", 89, true},  {"ACTIVITY.1", 55, false},
};

/// The run with `refusal.name` refused for `reason`: its report at the file's
/// own step, the reason on standard error, and, when the run ends there, every
/// other file as it was.
void expectRefused(const SharedBbs& bbs, const Refusal& refusal, const std::string& reason) {
  std::map<std::string, std::string> before = entriesOf(bbs.path());
  RunResult run = runTallix(bbs, kNow);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find(reportOf(75, refusal.step)), std::string::npos) << run.output;
  EXPECT_EQ(run.errors, "tallix: cannot open " + refusal.name + " in " + bbs.path() + ": " +
                            reason + " (error 75, step " + std::to_string(refusal.step) + ")\n");
  if (refusal.endsTheRun) {
    EXPECT_EQ(entriesOf(bbs.path()), before);
  } else {
    // The other node was counted.
    EXPECT_NE(bbs.read("TALLIX.DAT"), before["TALLIX.DAT"]);
    EXPECT_NE(run.output.find("Wildcat Log Activity Update Complete!"), std::string::npos);
  }
}

TEST(HostileFolder, ALinkThatAGroupMemberPlantedIsRefusedAndItsTargetUntouched) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link away needs root";
  for (const Refusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.name);
    SharedBbs bbs;
    bbs.plantLink(refusal.name, kGroupMember);
    expectRefused(bbs, refusal, "a symbolic link of another user");
    bbs.expectSecretUntouched();
  }
}

TEST(HostileFolder, AFifoInAFilesPlaceEndsTheRunPromptlyAtThatFilesStep) {
  for (const Refusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.name);
    SharedBbs bbs;
    bbs.plantFifo(refusal.name);
    // A display file that no program reads is refused; one that is read is
    // written to (below).
    expectRefused(
        bbs, refusal,
        refusal.name == "STATS.BBS" ? "a FIFO that no program reads" : "not a regular file");
  }
}

// SQLite opens the history, and makes and looks for its journal beside it,
// by name: a link of another user or a FIFO at either name costs only the
// history, at once, the rest of the run goes on, and a reader of the history
// is refused as promptly.
TEST(HostileFolder, ALinkOrFifoAtTheHistoryOrItsJournalCostsOnlyTheHistory) {
  const bool root = ::geteuid() == 0;
  const struct {
    std::string name;
    bool link;
    std::string reason;
  } cases[] = {
      {"TALLIX.DB", true, "a symbolic link of another user"},
      {"TALLIX.DB", false, "not a regular file"},
      {"TALLIX.DB-journal", true, "a symbolic link of another user"},
      {"TALLIX.DB-journal", false, "not a regular file"},
  };
  for (const auto& planted : cases) {
    if (planted.link && !root) continue;  // giving a link away needs root
    SCOPED_TRACE(planted.name + ": " + planted.reason);
    SharedBbs bbs;
    ASSERT_TRUE(bbs.exists("TALLIX.DB"));
    const std::string history = bbs.read("TALLIX.DB");
    if (planted.link) {
      bbs.plantLink(planted.name, kGroupMember);
    } else {
      bbs.plantFifo(planted.name);
    }
    const std::string before = bbs.read("TALLIX.DAT");
    RunResult run = runTallix(bbs, kNow);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    // The reason may be long enough to go on in the next row.
    const std::size_t notKept = run.output.find("*** History not kept: ");
    EXPECT_NE(notKept, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(planted.name + ": " + planted.reason, notKept), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Wildcat Log Activity Update Complete!"), std::string::npos);
    EXPECT_NE(bbs.read("TALLIX.DAT"), before);
    if (planted.name != "TALLIX.DB") {
      EXPECT_EQ(bbs.read("TALLIX.DB"), history);
    }
    if (planted.link) bbs.expectSecretUntouched();

    RunResult query = runProgram(TALLIX_STATS_BINARY, bbs, kNow, {"--days"});
    EXPECT_FALSE(query.timedOut);
    EXPECT_NE(query.status, 0);
    EXPECT_NE(query.errors.find(planted.name + ": " + planted.reason), std::string::npos)
        << query.errors;
    if (planted.link) bbs.expectSecretUntouched();
  }
}

// Another user swaps the history with a link of theirs, back and forth, as
// fast as the system lets them, while root runs. The link leads to an empty
// file of root's, which SQLite would take for a new database and fill: every
// open of the history decides on the one descriptor it then uses, so the
// link's target is never opened for writing, whichever name a run meets.
TEST(HostileFolder, AHistorySwappedWithALinkInALoopNeverWritesTheLinksTarget) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link away needs root";
  SharedBbs bbs;
  const std::string target = bbs.elsewhere.pathOf("root.db");
  bbs.elsewhere.write("root.db", "");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  fs::create_symlink(target, bbs.pathOf("swap"));
  ASSERT_EQ(::lchown(bbs.pathOf("swap").c_str(), kGroupMember, kGroupMember), 0);
  struct stat before {};
  ASSERT_EQ(::stat(target.c_str(), &before), 0);
  std::atomic<bool> done = false;
  std::atomic<long> swaps = 0;
  std::thread swapper([&] {
    const std::string history = bbs.pathOf("TALLIX.DB");
    const std::string link = bbs.pathOf("swap");
    while (!done) {
      if (::renameat2(AT_FDCWD, history.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0) {
        ++swaps;
      }
    }
  });
  int kept = 0;
  for (int round = 0; round < 60; ++round) {
    bbs.append("ACTIVITY.1", kLog1);
    RunResult run = runTallix(bbs, kNow);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    kept += run.output.find("*** History not kept") == std::string::npos;
  }
  done = true;
  swapper.join();
  EXPECT_GT(swaps.load(), 60);
  EXPECT_EQ(entriesOf(bbs.elsewhere.path()),
            (std::map<std::string, std::string>{{"secret", kSecret}, {"root.db", ""}}));
  struct stat after {};
  ASSERT_EQ(::stat(target.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0600u);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  std::cout << "history kept in " << kept << " of 60 runs, " << swaps << " swaps\n";
}

TEST(HostileFolder, AFifoDisplayFileThatAProgramReadsGetsTheDisplayFile) {
  SharedBbs plain;
  SharedBbs piped;
  piped.plantFifo("STATS.BBS");
  const int reader = ::open(piped.pathOf("STATS.BBS").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  RunResult run = runTallix(piped, kNow);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.errors, "");
  std::string received;
  char buffer[65536];
  for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;)
    received.append(buffer, got);
  ::close(reader);

  RunResult expected = runTallix(plain, kNow);
  EXPECT_EQ(run.output, expected.output);
  EXPECT_EQ(received, plain.read("STATS.BBS"));
  EXPECT_EQ(piped.read("TALLIX.DAT"), plain.read("TALLIX.DAT"));
}

TEST(HostileFolder, LinksOfTheRunningUserWorkAsBefore) {
  // TALLIX.DAT on another disk and the display file in a web folder.
  SharedBbs plain;
  SharedBbs linked;
  linked.elsewhere.makeDirectory("www");
  fs::rename(linked.pathOf("TALLIX.DAT"), linked.elsewhere.pathOf("TALLIX.DAT"));
  fs::rename(linked.pathOf("STATS.BBS"), linked.elsewhere.pathOf("www/STATS.BBS"));
  fs::create_symlink(linked.elsewhere.pathOf("TALLIX.DAT"), linked.pathOf("TALLIX.DAT"));
  fs::create_symlink(linked.elsewhere.pathOf("www/STATS.BBS"), linked.pathOf("STATS.BBS"));

  RunResult run = runTallix(linked, kNow);
  RunResult expected = runTallix(plain, kNow);
  EXPECT_EQ(run.output, expected.output);
  EXPECT_EQ(run.errors, "");
  EXPECT_TRUE(fs::is_symlink(linked.pathOf("TALLIX.DAT")));
  EXPECT_TRUE(fs::is_symlink(linked.pathOf("STATS.BBS")));
  EXPECT_EQ(linked.elsewhere.read("TALLIX.DAT"), plain.read("TALLIX.DAT"));
  EXPECT_EQ(linked.elsewhere.read("www/STATS.BBS"), plain.read("STATS.BBS"));
}

TEST(HostileFolder, ADamagedStateFileIsKeptWithItsOwnModeAndOwner) {
  SharedBbs bbs;
  bbs.write("TALLIX.DAT", std::string(300, 'x'));
  ASSERT_EQ(::chmod(bbs.pathOf("TALLIX.DAT").c_str(), 0600), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(bbs.pathOf("TALLIX.DAT").c_str(), kGroupMember, kGroupMember), 0);
  }
  RunResult run = runTallix(bbs, kNow);
  EXPECT_NE(run.output.find("kept as TALLIX.DAT.invalid"), std::string::npos) << run.output;
  EXPECT_EQ(bbs.read("TALLIX.DAT.invalid"), std::string(300, 'x'));
  struct stat kept {};
  ASSERT_EQ(::stat(bbs.pathOf("TALLIX.DAT.invalid").c_str(), &kept), 0);
  EXPECT_EQ(kept.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(kept.st_uid, kGroupMember);
    EXPECT_EQ(kept.st_gid, kGroupMember);
  }
  EXPECT_EQ(modeOf(bbs.pathOf("TALLIX.DAT")), 0600u);
}

// ---- Links at the folders on the way: the backup prefix

/// The shared folder with the logs backed up to BACKUP/, a link to a folder
/// of root's elsewhere, owned by `owner`.
void plantBackupLink(SharedBbs& bbs, uid_t owner) {
  bbs.writeConfig("Night Owl BBS", "", "STATS.BBS", "2", "CN1", "BACKUP/");
  bbs.elsewhere.makeDirectory("backup");
  ASSERT_EQ(::chmod(bbs.elsewhere.pathOf("backup").c_str(), 0700), 0);
  fs::create_symlink(bbs.elsewhere.pathOf("backup"), bbs.pathOf("BACKUP"));
  ASSERT_EQ(::lchown(bbs.pathOf("BACKUP").c_str(), owner, owner), 0);
}

TEST(HostileFolder, AnotherUsersLinkAsTheBackupFolderIsRefusedAtTheRenameAndNothingMoves) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link away needs root";
  SharedBbs bbs;
  plantBackupLink(bbs, kGroupMember);
  const std::map<std::string, std::string> before = entriesOf(bbs.path());
  RunResult run = runTallix(bbs, kNow, {"/RB"});
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("Renaming ACTIVITY.1 to BACKUP/ABAK1222.1"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(reportOf(75, 2004)), std::string::npos) << run.output;
  EXPECT_EQ(run.errors, "tallix: cannot rename BACKUP/ABAK1222.1 in " + bbs.path() +
                            ": a symbolic link of another user (error 75, step 2004)\n");
  // The logs where they were, the statistics as they were, and nothing in
  // root's folder. (The history keeps the lines the reset read before, and
  // its note of how the run left it.)
  const std::map<std::string, std::string> after = entriesOf(bbs.path());
  for (const auto& [name, bytes] : before) {
    if (name == "TALLIX.DB" || name == "TALLIX.DB.checked") continue;
    EXPECT_TRUE(after.contains(name) && after.at(name) == bytes) << name << " changed";
  }
  EXPECT_EQ(after.size(), before.size());
  EXPECT_TRUE(entriesOf(bbs.elsewhere.pathOf("backup")).empty());
  EXPECT_EQ(bbs.elsewhere.read("secret"), kSecret);
}

TEST(HostileFolder, ABackupFolderLinkOfRootOrOfTheFoldersOwnerIsFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link away needs root";
  constexpr uid_t kFolderOwner = 4343;
  for (uid_t owner : {uid_t{0}, kFolderOwner}) {
    SCOPED_TRACE(owner);
    SharedBbs bbs;
    ASSERT_EQ(::chown(bbs.path().c_str(), kFolderOwner, kFolderOwner), 0);
    ASSERT_EQ(::chmod(bbs.path().c_str(), 02775), 0);
    plantBackupLink(bbs, owner);
    const std::string log1 = bbs.read("ACTIVITY.1");
    const std::string log2 = bbs.read("ACTIVITY.2");
    RunResult run = runTallix(bbs, kNow, {"/RB"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_NE(run.output.find("Renaming ACTIVITY.2 to BACKUP/ABAK1222.2"), std::string::npos)
        << run.output;
    EXPECT_EQ(entriesOf(bbs.elsewhere.pathOf("backup")),
              (std::map<std::string, std::string>{{"ABAK1222.1", log1}, {"ABAK1222.2", log2}}));
    EXPECT_FALSE(bbs.exists("ACTIVITY.1"));
    EXPECT_FALSE(bbs.exists("ACTIVITY.2"));
  }
}

// ---- A root run in a folder of the BBS's user

/// The BBS's user and group, not root.
constexpr uid_t kBbsUser = 4545;

/// A copy of one of the project's programs that any user may run, wherever
/// the build folder is.
class RunnableCopy {
 public:
  explicit RunnableCopy(const std::string& binary) {
    ::chmod(folder_.path().c_str(), 0755);
    path_ = folder_.pathOf(fs::path(binary).filename());
    fs::copy_file(binary, path_);
    ::chmod(path_.c_str(), 0755);
  }
  const std::string& path() const { return path_; }

 private:
  TempFolder folder_;
  std::string path_;
};

/// Runs `binary` in `folder` as the BBS's user, as `runProgram` runs it.
RunResult runAsBbsUser(const RunnableCopy& binary, const BbsFolder& folder, const std::string& when,
                       const std::vector<std::string>& arguments = {}) {
  const std::string id = std::to_string(kBbsUser);
  std::vector<std::string> words = {
      "setpriv",          "--reuid=" + id, "--regid=" + id,
      "--clear-groups",   "env",           "LD_PRELOAD=" + fakeClockLibrary(),
      "FAKETIME=" + when, binary.path()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return runCommand(folder, words);
}

struct Access {
  uid_t owner;
  gid_t group;
  mode_t mode;
  bool operator==(const Access&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Access& access) {
  return out << access.owner << ":" << access.group << " " << std::oct << access.mode << std::dec;
}

Access accessOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return {info.st_uid, info.st_gid, info.st_mode & 07777};
}

/// The folder as the BBS's user keeps it: TALLIX.CFG, the logs and TALLIX.DAT
/// its own (TALLIX.DAT for the group too), its history not begun yet.
class BbsUsersFolder : public BbsFolder {
 public:
  BbsUsersFolder() {
    writeConfig("Night Owl BBS", "", "STATS.BBS", "2", "CN1", "");
    write("ACTIVITY.1", kLog1);
    write("ACTIVITY.2", kLog2);
    ::chmod(path().c_str(), 0755);
    for (const auto& entry : fs::directory_iterator(path())) {
      ::chown(entry.path().c_str(), kBbsUser, kBbsUser);
    }
    ::chown(path().c_str(), kBbsUser, kBbsUser);
  }
};

/// A root run reads new lines into the history the BBS's user keeps. The
/// first root run cannot keep it (a FIFO stands in its place) and marks it
/// behind; the second begins it anew; then the BBS's user's own run goes on
/// with it. What the root runs made is the BBS's user's, with TALLIX.DAT's
/// mode, and the history ends as one kept by the BBS's user alone.
TEST(HostileFolder, ARootRunLeavesTheBbsUserAFolderItCanGoOnUsing) {
  if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  const RunnableCopy tallix(TALLIX_BINARY);
  const RunnableCopy stats(TALLIX_STATS_BINARY);
  BbsUsersFolder bbs;
  BbsUsersFolder alone;
  for (BbsUsersFolder* folder : {&bbs, &alone}) {
    RunResult prepared = runAsBbsUser(tallix, *folder, kPrepared);
    ASSERT_EQ(prepared.errors, "");
    ASSERT_EQ(::chmod(folder->pathOf("TALLIX.DAT").c_str(), 0660), 0);
  }
  // As an earlier TALLIX, without a history, left it.
  for (const char* name : {"TALLIX.DB", "TALLIX.LCK"}) fs::remove(bbs.pathOf(name));
  const Access theBbsUsers{kBbsUser, kBbsUser, 0660};
  ASSERT_EQ(accessOf(bbs.pathOf("TALLIX.DAT")), theBbsUsers);

  bbs.append("ACTIVITY.1", kLog1);
  alone.append("ACTIVITY.1", kLog1);
  ASSERT_EQ(::mkfifo(bbs.pathOf("TALLIX.DB").c_str(), 0600), 0);
  RunResult notKept = runTallix(bbs, kNow);
  EXPECT_NE(notKept.output.find("*** History not kept"), std::string::npos) << notKept.output;
  ASSERT_TRUE(bbs.exists("TALLIX.DB.behind"));
  for (const char* name : {"TALLIX.LCK", "TALLIX.DB.behind"}) {
    EXPECT_EQ(accessOf(bbs.pathOf(name)), theBbsUsers) << name;
  }
  fs::remove(bbs.pathOf("TALLIX.DB"));

  RunResult caughtUp = runTallix(bbs, kNow);
  EXPECT_EQ(caughtUp.output.find("*** History not kept"), std::string::npos) << caughtUp.output;
  EXPECT_FALSE(bbs.exists("TALLIX.DB.behind"));
  for (const char* name : {"TALLIX.LCK", "TALLIX.DB", "TALLIX.DB-journal", "TALLIX.DAT"}) {
    if (name == std::string("TALLIX.DB-journal") && !bbs.exists(name)) continue;
    EXPECT_EQ(accessOf(bbs.pathOf(name)), theBbsUsers) << name;
  }
  RunResult aloneAgain = runAsBbsUser(tallix, alone, kNow);
  EXPECT_EQ(aloneAgain.errors, "");

  const std::string later = "2026-12-23 09:00:00";
  bbs.append("ACTIVITY.2", kLog2);
  alone.append("ACTIVITY.2", kLog2);
  RunResult usersRun = runAsBbsUser(tallix, bbs, later);
  RunResult usersRunAlone = runAsBbsUser(tallix, alone, later);
  EXPECT_EQ(usersRun.errors, "");
  EXPECT_EQ(usersRun.output.find("*** History not kept"), std::string::npos) << usersRun.output;
  EXPECT_EQ(usersRun.output, usersRunAlone.output);
  EXPECT_EQ(bbs.read("TALLIX.DAT"), alone.read("TALLIX.DAT"));
  RunResult days = runAsBbsUser(stats, bbs, later, {"--days"});
  RunResult daysAlone = runAsBbsUser(stats, alone, later, {"--days"});
  EXPECT_EQ(days.status, 0) << days.errors;
  EXPECT_EQ(days.output, daysAlone.output);
  // Both nodes' two calls of each log, none lost or counted twice.
  EXPECT_NE(days.output.find("2026-12-21     4 "), std::string::npos) << days.output;
}

}  // namespace
