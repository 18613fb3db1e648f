/*
 * Checks the bytes that writeDisplayFile leaves in the file and the status lines it prints, with
 * fakes for the file system, clock and console. A test sets configuration, totals and elapsed
 * minutes on the fixture, calls write(), and compares the result with a golden file, or with the
 * all-zero golden file after swapping its head, title or tail for the case's own. Fixture state
 * carries over between the cases of a loop, so a case must set whatever an earlier one changed.
 * The box's top line is tested directly, without the fixture.
 */
#include "display/display_file.h"

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "errors/error.h"
#include "support/expect_error.h"
#include "support/fake_clock.h"
#include "support/fake_file_system.h"
#include "support/fixtures.h"
#include "support/memory_console.h"

namespace {

/// A display file checked byte by byte against the templates once.
std::string golden(const std::string& name) { return fixture("display/" + name); }

// Both date fields are 13 bytes wide, so an empty date prints as 13 blanks and the title keeps its
// length.
const std::string kBlankDate(13, ' ');
const std::string kTitle =
    "@0E@Activity from @0B@" + kBlankDate + "@0E@ to @0B@" + kBlankDate + "@0E@ on @0A@";

/// The golden all-zero file: "Test BBS", no options, no dates.
class DisplayFileTest : public testing::Test {
 protected:
  DisplayFileTest() {
    config_.bbsName = "Test BBS";
    config_.displayFileName = "STATS.BBS";
  }

  // Reads back the fixed name STATS.BBS, not config_.displayFileName, so a test that changes the
  // file name has to call writeDisplayFile itself.
  std::string write() {
    writeDisplayFile(config_, totals_, elapsedMinutes_, platform_);
    EXPECT_TRUE(files_.files.contains("STATS.BBS")) << "cannot read " << config_.displayFileName;
    return files_.files["STATS.BBS"];
  }

  FakeFileSystem files_;
  FakeClock clock_;
  Config config_;
  float elapsedMinutes_ = 0;
  RunTotals totals_;
  MemoryConsole console_;
  // Declared after the three fakes because members are initialised in declaration order and this
  // one is built from them.
  Platform platform_{console_, clock_, files_};
};

TEST_F(DisplayFileTest, AnAllZeroRunShowsZeroInEveryFieldAndEmptyGraphs) {
  EXPECT_EQ(write(), golden("all_zero.bbs"));
  EXPECT_EQ(console_.trimmedRows(),
            (std::vector<std::string>{"         *** Writing File:  " + config_.displayFileName,
                                      "         BBS Usage Percentage:  0"}));
}

// 19570 of 43200 minutes is 45.30093 percent, so the busy column is full in rows 1 to 4, half in
// row 5 and labelled in row 6. The busiest hour, 25, gives a scale of 3; the busiest weekday, 260,
// a scale of 26.
TEST_F(DisplayFileTest, AKnownScenarioFillsTheBoxAndTheGraphs) {
  config_.bbsName = "Harbor Lights BBS";
  config_.options = "CNP";
  totals_.speed = {3, 10, 25, 140, 7, 60, 2, 0, 1, 1234, 0, 12};
  totals_.newUsers = 12;
  totals_.messages = 345;
  totals_.uploads = 67;
  totals_.downloads = 1890;
  totals_.doors = 23;
  totals_.hour = {2,  1,  0,  0, 0,  0,  1,  3,  5,  8,  10, 12,
                  15, 14, 11, 9, 10, 13, 18, 22, 25, 21, 12, 6};
  totals_.weekday = {260, 180, 190, 205, 215, 240, 204};
  totals_.fromDate = "Mon, 01-02-95";
  totals_.toDate = "Fri, 12-29-95";
  totals_.minutesLogged = 19570;
  elapsedMinutes_ = 43200;

  EXPECT_EQ(write(), golden("scenario.bbs"));
  EXPECT_EQ(console_.trimmedRow(2), "         BBS Usage Percentage:  45.30093");
}

TEST_F(DisplayFileTest, TheUpperCaseOptionLettersFrameTheFileWithPagingCodes) {
  // The golden file was made without options, so nothing follows its credit line. With its leading
  // @NOPAUSE@ cut off, what remains is the part that no option changes.
  const std::string body = golden("all_zero.bbs").substr(std::string("@NOPAUSE@").size());
  const struct {
    std::string options;
    std::string head;
    std::string tail;  // after the credit line's CR LF
  } cases[] = {
      {"", "@NOPAUSE@", ""},
      {"C", "@CLS@@NOPAUSE@", ""},
      {"N", "@NOPAUSE@@NOSTOP@", "@STOP@"},
      {"P", "@NOPAUSE@", "@PAUSE@\r\n"},
      {"CN", "@CLS@@NOPAUSE@@NOSTOP@", "@STOP@"},
      {"CP", "@CLS@@NOPAUSE@", "@PAUSE@\r\n"},
      {"NP", "@NOPAUSE@@NOSTOP@", "@STOP@@PAUSE@\r\n"},
      {"CNP", "@CLS@@NOPAUSE@@NOSTOP@", "@STOP@@PAUSE@\r\n"},
      {"P0N1C", "@CLS@@NOPAUSE@@NOSTOP@", "@STOP@@PAUSE@\r\n"},
      {"cnp", "@NOPAUSE@", ""},
  };
  // Only the presence of a letter counts: P0N1C gives the same bytes as CNP. Each write must also
  // replace the previous case's file, since the whole content is compared.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    config_.options = c.options;
    EXPECT_EQ(write(), c.head + body + c.tail);
  }
}

// The indent is half of what the name leaves of 30 characters, rounded down and not below 0: 11
// characters leave 19, which gives 9 blanks.
TEST_F(DisplayFileTest, TheTitleIsCentredUnlessTheNameIsTooLong) {
  const std::string rest = golden("all_zero.bbs").substr(golden("all_zero.bbs").find("\r\n"));
  const struct {
    std::string bbsName;
    int indent;
  } cases[] = {
      {"", 15},
      {"Ten Chars!", 10},
      {"Eleven Char", 9},
      {"A Name Of Twenty-Nine Letters", 0},
      {"A Name Much Longer Than Thirty Characters", 0},
      {"A Name Of Thirty Characters!!!", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bbsName);
    config_.bbsName = c.bbsName;
    EXPECT_EQ(write(), "@NOPAUSE@" + std::string(c.indent, ' ') + kTitle + c.bbsName + rest);
  }
}

// An @ kept in a date could form a display code such as @CLS@. Each replaced byte becomes one
// blank, so the field stays 13 wide; bytes from 0x80 up are kept, while 0x7F is blanked.
TEST_F(DisplayFileTest, TheDateRangeShowsControlBytesAndAtSignsAsBlanks) {
  const std::string rest = golden("all_zero.bbs").substr(golden("all_zero.bbs").find("\r\n"));
  const struct {
    std::string date;
    std::string shown;
  } cases[] = {
      // Shown as they are, cut or filled with blanks to 13 characters.
      {"Mon, 01-02-95", "Mon, 01-02-95"},
      {"@CLS@\x1b[2J\x07 Mo", " CLS  [2J  Mo"},
      {"\x1b]0;X\x07\x7f\t\x01\x1f@@", " ]0;X        "},
      {"\x80\xDB~ Fri", "\x80\xDB~ Fri      "},
      {"@0C", " 0C          "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    totals_.fromDate = c.date;
    totals_.toDate = c.date;
    // The 11 blanks centre the eight characters of Test BBS: (30 - 8) / 2.
    EXPECT_EQ(write(), "@NOPAUSE@" + std::string(11, ' ') + "@0E@Activity from @0B@" + c.shown +
                           "@0E@ to @0B@" + c.shown + "@0E@ on @0A@Test BBS" + rest);
  }
  EXPECT_EQ(totals_.fromDate, "@0C") << "the totals keep the bytes as read";
}

/// The columns a display-file line takes on screen: its bytes less the
/// colour codes ("@0F@").
std::size_t screenWidth(const std::string& line) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // A colour code is four bytes; adding 3 here and 1 in the loop header skips it whole. Longer
    // codes such as @CLS@ are not recognised and would count as text.
    if (line[i] == '@' && i + 3 < line.size() && line[i + 3] == '@') {
      i += 3;
    } else {
      ++width;
    }
  }
  return width;
}

TEST(BoxTopLine, KeepsTheBoxWidthForAVersionOfAnyLength) {
  // The title takes 13 columns and the two corners 2, which leaves 61 of the 76 for the rules: 30
  // on the left and the odd one on the right.
  EXPECT_EQ(boxTopLine("2.7"), "@0F@\xDA" + std::string(30, '\xC4') + "@1F@ TALLIX v2.7 @0F@" +
                                   std::string(31, '\xC4') + "\xBF");
  for (const std::string version : {"", "2", "1.10", "2.0.15", "10.20.300-rc1"}) {
    SCOPED_TRACE(version);
    const std::string line = boxTopLine(version);
    EXPECT_EQ(screenWidth(line), 76u);
    EXPECT_NE(line.find("@1F@ TALLIX v" + version + " @0F@"), std::string::npos);
    EXPECT_TRUE(line.ends_with("\xC4\xBF"));
  }
}

TEST_F(DisplayFileTest, TheUsagePercentageIsShownAsComputed) {
  const struct {
    float minutesLogged;
    float elapsedMinutes;
    std::string console;
    std::string topRowEnd;  // row 10 of the graphs from its busy cell on
  } cases[] = {
      {0, 0, " 0", "@0D@ @0F@ \xB4"},
      {1000, 43200, " 2.314815", "@0D@ @0F@ \xB4"},
      {100, 100, " 100", "@0D@100@0F@\xB4"},
      // No elapsed time counts as one minute: several nodes online at once
      // can log more minutes than have passed, and they are kept.
      {5, 0, " 500", "@0D@500@0F@\xB4"},
      {10, -100, "-10", "@0D@ @0F@ \xB4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minutesLogged << " of " << c.elapsedMinutes);
    console_.clear();
    totals_.minutesLogged = c.minutesLogged;
    elapsedMinutes_ = c.elapsedMinutes;
    std::string file = write();
    EXPECT_EQ(console_.trimmedRow(2), "         BBS Usage Percentage: " + c.console);
    std::size_t rowTen = 0;
    // Graph row 10 is the tenth line of the file, so nine line ends are skipped. The check of the
    // row's head below confirms that the count still fits the layout.
    for (int line = 1; line < 10; ++line) rowTen = file.find("\r\n", rowTen) + 2;
    std::string row = file.substr(rowTen, file.find("\r\n", rowTen) - rowTen);
    EXPECT_TRUE(row.starts_with("@0F@\xC3@07@ 10@0B@")) << row;
    EXPECT_EQ(row.substr(row.size() - c.topRowEnd.size()), c.topRowEnd);
  }
}

TEST_F(DisplayFileTest, AFailureLeavesTheNumberOfItsStepAndTheOldFileInPlace) {
  const struct {
    const char* name;
    std::string path;
    FileOperation operation;
    int systemError;
    int code;
    int step;
  } cases[] = {
      {"a missing folder", "missing/STATS.BBS", FileOperation::kOpen, 0, error_code::kPathNotFound,
       89},
      {"a full disk", "STATS.BBS", FileOperation::kWrite, ENOSPC, error_code::kDiskFull, 90},
      {"a failing flush", "STATS.BBS", FileOperation::kFlush, EIO, error_code::kDeviceFailure, 96},
      {"a refused rename", "STATS.BBS", FileOperation::kRename, EACCES, error_code::kPathAccess,
       96},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    console_.clear();
    files_.files["STATS.BBS"] = "what callers saw before";
    // The missing folder fails through its path alone, so no system error is injected for it.
    if (c.systemError != 0) files_.failOn(c.operation, c.systemError);
    config_.displayFileName = c.path;
    EXPECT_TRUE(failsWith([&] { writeDisplayFile(config_, totals_, elapsedMinutes_, platform_); },
                          c.code, c.step));
    EXPECT_EQ(console_.trimmedRow(1), "         *** Writing File:  " + config_.displayFileName);
    // In the three cases that write to STATS.BBS itself, the old text survives even a refused
    // rename, so new bytes may reach that name only through the rename.
    EXPECT_EQ(files_.files["STATS.BBS"], "what callers saw before");
  }
}

}  // namespace
