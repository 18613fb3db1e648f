/*
 * Feeds byte strings to readConfig through a fake file system. The tests check the fields it
 * returns, the step in progress afterwards, and the error code and step when the file ends early
 * or does not exist.
 */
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

TEST(ConfigFile, AMissingFileIsNotFoundAtTheOpeningStep) {
  FakeFileSystem files;
  EXPECT_TRUE(failsWith([&] { readConfig(files); }, error_code::kFileNotFound, 10));
}

}  // namespace
