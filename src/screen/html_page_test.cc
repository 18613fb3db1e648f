/*
 * Checks the HTML made from small screens built cell by cell, without the painter or a display
 * file. The parameterised cases compare the complete output of `htmlRows`, so a stray span or line
 * end fails them. The two page tests search `htmlPage` for fragments instead: title, rows, colour
 * rules and sizes.
 */
#include "screen/html_page.h"

#include <gtest/gtest.h>

namespace {

std::vector<Cell> cells(std::string_view text, Colour colour) {
  std::vector<Cell> row;
  for (char byte : text) row.push_back(Cell{byte, colour});
  return row;
}

// `left` is taken by value, so calls can be nested to build a row of several colours without
// changing the pieces.
std::vector<Cell> joined(std::vector<Cell> left, const std::vector<Cell>& right) {
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

// `rows` goes through `screenOfRows`, which drops empty rows at the end; an empty row shows in
// `html` only when a row with cells follows it.
struct RowsCase {
  const char* what;
  std::vector<std::vector<Cell>> rows;
  const char* html;
};

class HtmlRows : public testing::TestWithParam<RowsCase> {};

TEST_P(HtmlRows, AreOneSpanPerRunOfAColour) {
  EXPECT_EQ(htmlRows(screenOfRows(GetParam().rows)), GetParam().html) << GetParam().what;
}

// Tests are named by index because `what` holds blanks and punctuation, which googletest does not
// accept in test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlRows,
    testing::Values(
        RowsCase{
            "one colour", {cells("TOTAL CALLS", 0x0C)}, "<span class=\"c0C\">TOTAL CALLS</span>\n"},
        RowsCase{"colours change within a row",
                 {joined(joined(cells("ab", 0x0E), cells("c", 0x07)), cells("de", 0x0E))},
                 "<span class=\"c0E\">ab</span><span>c</span><span class=\"c0E\">de</span>\n"},
        RowsCase{"a colour goes on in the next row: a span of each row",
                 {cells("x", 0x1F), {}, cells("y", 0x1F)},
                 "<span class=\"c1F\">x</span>\n\n<span class=\"c1F\">y</span>\n"},
        RowsCase{"blanks are text, a row has only the cells written",
                 {cells("  a  ", 0x07)},
                 "<span>  a  </span>\n"},
        RowsCase{"reserved and control bytes",
                 {cells("<&>\"\x1b[2J\x07", 0x0E)},
                 "<span class=\"c0E\">&lt;&amp;&gt;&quot;←[2J•</span>\n"},
        RowsCase{
            "box characters", {cells("\xDA\xC4\xBF", 0x0F)}, "<span class=\"c0F\">┌─┐</span>\n"},
        RowsCase{"no rows", {}, ""}),
    [](const testing::TestParamInfo<RowsCase>& test) { return std::to_string(test.index); });

// The title takes the same path as the cells, so its 1B byte must come out as ← and not as a raw
// escape.
TEST(HtmlPage, IsTheRowsInOnePreWithAnEscapedTitle) {
  const Screen screen = screenOfRows({{}, cells("a", 0x1F)});
  const std::string page = htmlPage(screen, "R&R <BBS>\x1b");
  EXPECT_NE(page.find("<title>R&amp;R &lt;BBS&gt;←</title>"), std::string::npos);
  // The line end right after <pre> is dropped by the browser: the first row,
  // empty here, still shows.
  EXPECT_NE(page.find("<pre class=\"screen\">\n" + htmlRows(screen) + "</pre>"), std::string::npos);
}

// The high digit picks the background: E6 is palette entry 14, #FFFF55, behind entry 6, #AA5500.
TEST(HtmlPage, StylesTheColoursItUsesFromThePcPalette) {
  const Screen screen =
      screenOfRows({joined(cells("a", 0x1F), cells("b", 0xE6)), cells("c", 0x07)});
  const std::string page = htmlPage(screen, "");
  EXPECT_NE(page.find(".c1F{color:#FFFFFF;background:#0000AA}"), std::string::npos);
  EXPECT_NE(page.find(".cE6{color:#AA5500;background:#FFFF55}"), std::string::npos);
  std::size_t rules = 0;
  // The brace in the pattern leaves out the `.screen` rule, where `color:` follows a semicolon. 1F
  // and E6 give the two rules; 07 is the default colour and gets none.
  for (std::size_t at = page.find("{color:"); at != std::string::npos;
       at = page.find("{color:", at + 1)) {
    ++rules;
  }
  EXPECT_EQ(rules, 2u) << "a rule for each colour used other than the screen's own";
  // 80 columns of 9 pixels.
  EXPECT_NE(page.find("width:720px"), std::string::npos);
  EXPECT_NE(page.find("letter-spacing:calc(9px - 1ch)"), std::string::npos);
  EXPECT_EQ(page.find("http"), std::string::npos) << "the page needs no outside files";
}

}  // namespace
