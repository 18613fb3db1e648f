#include "config/config_file.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "errors/error.h"
#include "errors/step_scope.h"
#include "errors/steps.h"
#include "support/expect_error.h"
#include "support/fake_file_system.h"

namespace {

std::vector<std::string> fieldsOf(const Config& config) {
  return {config.bbsName,      config.dataDir, config.displayFileName,
          config.logCountText, config.options, config.backupPrefix};
}

TEST(ConfigFile, LinesEndAtCarriageReturnsLineFeedsOrBoth) {
  const std::vector<std::string> seven = {"BBS", "data/", "STATS.BBS", "2", "CN1", "bak/"};
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"CR LF", "BBS\r\nx\r\ndata/\r\nSTATS.BBS\r\n2\r\nCN1\r\nbak/\r\n"},
      {"LF alone", "BBS\nx\ndata/\nSTATS.BBS\n2\nCN1\nbak/\n"},
      {"CR alone", "BBS\rx\rdata/\rSTATS.BBS\r2\rCN1\rbak/"},
      {"mixed, NUL dropped, Ctrl-Z ending", "BBS\nx\r\n" + std::string("da\0ta/", 6) +
                                                "\rSTATS.BBS\n2\r\nCN1\nbak/\x1a"
                                                "8th\r\n"},
      // LF CR is two line ends, with the empty line 2 between them.
      {"LF CR", "BBS\n\rdata/\nSTATS.BBS\n2\nCN1\nbak/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem files;
    files.files["TALLIX.CFG"] = c.bytes;
    // Once the file is read its steps are over: the caller's is in progress.
    StepScope caller(step::kUsageRequest);
    EXPECT_EQ(fieldsOf(readConfig(files)), seven);
    EXPECT_EQ(stepInProgress(), step::kUsageRequest);
  }
}

TEST(ConfigFile, AMissingLineIsInputPastEndAtItsStep) {
  struct Case {
    std::string bytes;
    int step;
  } cases[] = {
      {"", 11},
      {"BBS\nx\ndata/\nSTATS.BBS\n2\nCN1\n", 17},
      {"BBS\r\n\x1a"
       "x\r\n",
       12},
      {"BBS\n\r\n", 13},  // LF, then CR LF: two lines
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    FakeFileSystem files;
    files.files["TALLIX.CFG"] = c.bytes;
    EXPECT_TRUE(failsWith([&] { readConfig(files); }, error_code::kInputPastEnd, c.step));
  }
}

// A TALLIX.CFG copied from DOS names its folders with a drive letter or
// backslashes: refused at the line, which the message names with what to
// write instead, before any file of that literal name is made.
TEST(ConfigFile, AFolderInDosFormIsRefusedAtItsLine) {
  struct Case {
    std::string bytes;
    int step;
    std::string named;
  } cases[] = {
      {"BBS\r\n\r\nC:\\BBS\\\r\nSTATS.BBS\r\n2\r\n\r\n\r\n", 13,
       "TALLIX.CFG line 3 names the data folder in DOS form (C:\\BBS\\)"},
      {"BBS\r\n\r\n\r\nD:STATS.BBS\r\n2\r\n\r\n\r\n", 14,
       "TALLIX.CFG line 4 names the display file in DOS form (D:STATS.BBS)"},
      {"BBS\r\n\r\n\r\nSTATS.BBS\r\n2\r\n\r\nOLD\\\r\n", 17,
       "TALLIX.CFG line 7 names the backup prefix in DOS form (OLD\\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    FakeFileSystem files;
    files.files["TALLIX.CFG"] = c.bytes;
    EXPECT_TRUE(failsWith([&] { readConfig(files); }, error_code::kBadFileName, c.step));
    try {
      readConfig(files);
    } catch (const Error& error) {
      EXPECT_EQ(error.detail.substr(0, c.named.size()), c.named);
      EXPECT_NE(error.detail.find("with / between folders and no drive letter"), std::string::npos);
    }
  }
  // The same folders in Linux form are read as they stand.
  FakeFileSystem files;
  files.files["TALLIX.CFG"] = "BBS\r\n\r\n/bbs/\r\nSTATS.BBS\r\n2\r\n\r\nOLD/\r\n";
  EXPECT_EQ(readConfig(files).dataDir, "/bbs/");
}

TEST(ConfigFile, AMissingFileIsNotFoundAtTheOpeningStep) {
  FakeFileSystem files;
  EXPECT_TRUE(failsWith([&] { readConfig(files); }, error_code::kFileNotFound, 10));
}

}  // namespace
