/*
 * Checks that a file's name is the data directory prefix and a fixed name with nothing put between
 * them, and how the copies of invalid files are numbered.
 */
#include "records/file_names.h"

#include <gtest/gtest.h>

TEST(FileNames, AreTheDataDirectoryPrefixAndTheFileName) {
  Config config;
  config.dataDir = "C:\\WC\\";
  EXPECT_EQ(logFileName(config, 12), "C:\\WC\\ACTIVITY.12");
  EXPECT_EQ(stateFilePath(config), "C:\\WC\\TALLIX.DAT");
  // With an empty prefix the name is relative, so it resolves in the current directory.
  config.dataDir = "";
  EXPECT_EQ(logFileName(config, 1), "ACTIVITY.1");
  EXPECT_EQ(stateFilePath(config), "TALLIX.DAT");
}

TEST(FileNames, TheHistoryStandsBesideTheStateFile) {
  Config config;
  config.dataDir = "/srv/bbs/";
  EXPECT_EQ(historyFilePath(config), "/srv/bbs/TALLIX.DB");
}

TEST(FileNames, InvalidCopiesAreNumberedFromTheSecond) {
  // The first copy carries no number; 13 shows that a longer number is written in full.
  const std::pair<int, const char*> cases[] = {
      {1, "TALLIX.DB.invalid"}, {2, "TALLIX.DB.invalid.2"}, {13, "TALLIX.DB.invalid.13"}};
  for (const auto& [number, name] : cases) EXPECT_EQ(invalidCopyName("TALLIX.DB", number), name);
}
