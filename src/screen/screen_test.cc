/*
 * Feeds display file lines to `ScreenPainter` and looks at the cells left on the finished screen.
 * Helpers turn rows into plain strings, characters and colours apart, so that a failure prints
 * readably. The cases cover which "@" sequences count as codes, what carries over between lines,
 * and how rows wrap, vanish or stay blank. The last test reads the BBS name from a painted title
 * row.
 */
#include "screen/screen.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One painter takes all the lines, so colour and position carry over. `screen()` can be called
// only on an rvalue, hence the move.
Screen painted(const std::vector<std::string>& lines) {
  ScreenPainter painter;
  for (const std::string& line : lines) painter.paintLine(line);
  return std::move(painter).screen();
}

/// Each row's characters, and beside it each cell's colour as two hex digits.
std::vector<std::string> rowTexts(const Screen& screen) {
  std::vector<std::string> texts;
  for (std::size_t index = 0; index < screen.rowEnds.size(); ++index) {
    std::string text;
    for (const Cell& cell : rowOf(screen, index)) text += cell.byte;
    texts.push_back(text);
  }
  return texts;
}

// A blank follows each colour, the last one too, so expected strings end in a blank.
std::string coloursOf(std::span<const Cell> row) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string colours;
  for (const Cell& cell : row) colours += {kHex[cell.colour >> 4], kHex[cell.colour & 15], ' '};
  return colours;
}

struct CodeCase {
  const char* line;
  const char* shown;
  const char* colours;  ///< of each shown cell, background and foreground
};

class HostCodes : public testing::TestWithParam<CodeCase> {};

TEST_P(HostCodes, ShowWhatTheHostShows) {
  const Screen screen = painted({GetParam().line});
  // Must stop the test on failure: the lines below read row 0, which does not exist when nothing
  // was painted.
  ASSERT_EQ(screen.rowEnds.size(), 1u);
  EXPECT_EQ(rowTexts(screen)[0], GetParam().shown);
  EXPECT_EQ(coloursOf(rowOf(screen, 0)), GetParam().colours);
}

// An "@" that starts no code is shown alone and scanning resumes at the next character. So in
// "a@b@0E@c" the "@" that ends the rejected "@b@" still opens "@0E@", and only c is 0E.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostCodes,
    testing::Values(CodeCase{"a@0E@b", "ab", "07 0E "}, CodeCase{"@1F@x@70@y", "xy", "1F 70 "},
                    CodeCase{"@c4@z", "z", "C4 "},  // bright background, lower-case digits
                    CodeCase{"@CLS@@NOPAUSE@@NOSTOP@x@STOP@@PAUSE@", "x", "07 "},
                    CodeCase{"@FOO@x", "@FOO@x", "07 07 07 07 07 07 "},
                    CodeCase{"@cls@", "@cls@", "07 07 07 07 07 "},
                    CodeCase{"@0G@@+1@@1@", "@0G@@+1@@1@", "07 07 07 07 07 07 07 07 07 07 07 "},
                    CodeCase{"a@b@0E@c", "a@bc", "07 07 07 0E "},
                    CodeCase{"50%@", "50%@", "07 07 07 07 "}, CodeCase{"@@0A@!", "@!", "07 0A "}));

TEST(ScreenPainter, ColourStaysFromLineToLine) {
  const Screen screen = painted({"@0C@red", "still"});
  EXPECT_EQ(coloursOf(rowOf(screen, 1)), "0C 0C 0C 0C 0C ");
}

// The painter wraps when an 81st character arrives, not when the 80th is written.
TEST(ScreenPainter, TextPastColumn80GoesOnInTheNextRow) {
  const std::string full(80, 'x');
  EXPECT_EQ(rowTexts(painted({full + "yz", "next"})),
            (std::vector<std::string>{full, "yz", "next"}));
  // A line of exactly 80 columns leaves no blank row before the next one.
  EXPECT_EQ(rowTexts(painted({full, "next"})), (std::vector<std::string>{full, "next"}));
}

// The code stands in mid-line, so the column must go back to the start along with the row: "new"
// begins at the top left.
TEST(ScreenPainter, ClearScreenDropsWhatCameBefore) {
  EXPECT_EQ(rowTexts(painted({"old", "older", "@0E@x@CLS@new"})),
            (std::vector<std::string>{"new"}));
}

// A line without cells only moves the painter down; its row is recorded once a later cell is
// written. "b" in the fourth row brings the blank third row with it, while nothing follows the
// last three lines.
TEST(ScreenPainter, BlankLinesStayOnlyBetweenText) {
  EXPECT_EQ(rowTexts(painted({"", "a", "", "b", "", "@STOP@", "@PAUSE@"})),
            (std::vector<std::string>{"", "a", "", "b"}));
  EXPECT_TRUE(painted({"@CLS@@NOPAUSE@"}).rowEnds.empty());
}

// The name itself holds " on ", so the first one after "Activity from " must be the separator. The
// second title has " on " but no "Activity from ", and the last screen has no row to read.
TEST(BbsName, IsTheTitleRowsTextAfterOn) {
  EXPECT_EQ(bbsNameOf(painted({"@0E@Activity from @0B@Mon, 12-21-26  @0E@ to @0B@Tue, 12-22-26 "
                               "@0E@ on @0A@Lights on Broadway  "})),
            "Lights on Broadway");
  EXPECT_EQ(bbsNameOf(painted({"Some other file on a board"})), "");
  EXPECT_EQ(bbsNameOf(Screen{}), "");
}

}  // namespace
