#include "records/file_names.h"

#include <gtest/gtest.h>

TEST(FileNames, AreTheDataDirectoryPrefixAndTheFileName) {
  Config config;
  config.dataDir = "C:\\WC\\";
  EXPECT_EQ(logFileName(config, 12), "C:\\WC\\ACTIVITY.12");
  EXPECT_EQ(stateFilePath(config), "C:\\WC\\TALLIX.DAT");
  config.dataDir = "";
  EXPECT_EQ(logFileName(config, 1), "ACTIVITY.1");
  EXPECT_EQ(stateFilePath(config), "TALLIX.DAT");
}
