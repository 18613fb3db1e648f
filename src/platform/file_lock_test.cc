/*
 * Tests the lock file's creation, which modes share or exclude one another, the wait, and the
 * errors of opening. The locks are taken within one process, mostly with a wait of 0 ms, which
 * still makes one attempt: a free lock is had and a taken one is reported at once. A lock lasts as
 * long as its object, so scopes and `reset` decide when it is released.
 */
#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "errors/error.h"
#include "support/expect_error.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using Mode = FileLock::Mode;

TEST(FileLock, CreatesAMissingLockFileEmptyAndLeavesItBehind) {
  TempFolder folder;
  { FileLock lock(folder.pathOf("TALLIX.LCK"), Mode::kExclusive, 0ms); }
  EXPECT_TRUE(folder.exists("TALLIX.LCK"));
  EXPECT_EQ(folder.read("TALLIX.LCK"), "");
}

TEST(FileLock, AReadersSharedLockCreatesNothing) {
  TempFolder folder;
  // The same missing file that an exclusive lock would create is an error here, so a reader leaves
  // no trace in the folder.
  EXPECT_TRUE(failsWith([&] { FileLock lock(folder.pathOf("TALLIX.LCK"), Mode::kShared, 0ms); },
                        error_code::kFileNotFound, 0));
  EXPECT_FALSE(folder.exists("TALLIX.LCK"));
}

// Each FileLock opens the file anew, so two of them in one process are two
// open file descriptions and meet as two processes would.
struct Meeting {
  // The mode already held, the mode then asked for, and whether the second request gets its lock.
  Mode first;
  Mode second;
  bool secondHeld;
};

class FileLockMeeting : public testing::TestWithParam<Meeting> {};

TEST_P(FileLockMeeting, SharedLocksCoexistAndAnExclusiveOneExcludesAll) {
  TempFolder folder;
  const std::string path = folder.pathOf("TALLIX.LCK");
  folder.write("TALLIX.LCK", "");
  FileLock first(path, GetParam().first, 0ms);
  // Stops here if the first lock was not had, since the second result would then say nothing about
  // the two modes.
  ASSERT_TRUE(first.held());
  FileLock second(path, GetParam().second, 0ms);
  EXPECT_EQ(second.held(), GetParam().secondHeld);
}

INSTANTIATE_TEST_SUITE_P(Modes, FileLockMeeting,
                         testing::Values(Meeting{Mode::kShared, Mode::kShared, true},
                                         Meeting{Mode::kExclusive, Mode::kShared, false},
                                         Meeting{Mode::kShared, Mode::kExclusive, false},
                                         Meeting{Mode::kExclusive, Mode::kExclusive, false}));

TEST(FileLock, GivesUpWhenTheTimeRunsOutAndIsHadOnceTheHolderLetsGo) {
  TempFolder folder;
  const std::string path = folder.pathOf("TALLIX.LCK");
  // A `FileLock` can be neither copied nor moved, so it is built inside the optional, which lets
  // the thread below end it early with `reset`.
  std::optional<FileLock> run(std::in_place, path, Mode::kExclusive, 0ms);
  // Held exclusively for the whole 60 ms, the lock is polled about every 20 ms and then given up
  // without an exception.
  EXPECT_FALSE(FileLock(path, Mode::kShared, 60ms).held());

  std::thread release([&] {
    std::this_thread::sleep_for(100ms);
    run.reset();
  });
  // Waits for as long as it takes the holder to finish, well within the time.
  FileLock reader(path, Mode::kShared, 30s);
  // The thread refers to `run` and must be finished before either is destroyed.
  release.join();
  EXPECT_TRUE(reader.held());
}

// A shared lock creates nothing, so both cases fail at the opening: a folder is no regular file
// (`kPathAccess`), and a name below a folder that is not there is `kPathNotFound`, not
// `kFileNotFound`.
TEST(FileLock, ALockFileThatCannotBeOpenedIsAnError) {
  TempFolder folder;
  folder.makeDirectory("TALLIX.LCK");
  struct Case {
    std::string path;
    int code;
  };
  const Case cases[] = {
      {folder.pathOf("TALLIX.LCK"), error_code::kPathAccess},
      {folder.pathOf("missing/TALLIX.LCK"), error_code::kPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_TRUE(failsWith([&] { FileLock lock(c.path, Mode::kShared, 0ms); }, c.code, 0));
  }
}

}  // namespace
