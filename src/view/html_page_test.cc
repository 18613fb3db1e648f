/*
 * Renders small screens and searches the page for the fragments that matter, so the rest of the
 * markup may change freely. Counting a fragment shows what a search cannot: that nothing is
 * missing or superfluous.
 */
#include "view/html_page.h"

#include <gtest/gtest.h>

namespace {

int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(HtmlPage, EscapesWhatHtmlReservesInCellsAndTitle) {
  const Screen screen{{{Cell{'<', 0x0E}, Cell{'&', 0x0E}, Cell{'>', 0x07}, Cell{'"', 0x07}}}};
  const std::string page = htmlPage(screen, "R&R <BBS>");
  EXPECT_NE(page.find("<title>R&amp;R &lt;BBS&gt;</title>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"c0E\">&lt;</span><span class=\"c0E\">&amp;</span>"
                      "<span>&gt;</span><span>&quot;</span>"),
            std::string::npos);
}

TEST(HtmlPage, FillsEveryRowTo80CellsOfTheGrid) {
  const Screen screen{{{Cell{'a', 0x1F}}, {}, {Cell{'\xDB', 0x0B}}}};
  const std::string page = htmlPage(screen, "");
  // The rows hold one, no and one cell, yet each has to give 80 spans. The search text leaves out
  // the ">" so that it finds spans with and without a class.
  EXPECT_EQ(occurrences(page, "<span"), 3 * 80);
  EXPECT_NE(page.find("grid-template-columns:repeat(80,9px)"), std::string::npos);
  EXPECT_NE(page.find(">\xE2\x96\x88</span>"), std::string::npos);
}

TEST(HtmlPage, StylesTheColoursItUsesFromThePcPalette) {
  const Screen screen{{{Cell{'a', 0x1F}, Cell{'b', 0xE6}}}};
  const std::string page = htmlPage(screen, "");
  EXPECT_NE(page.find(".c1F{color:#FFFFFF;background:#0000AA}"), std::string::npos);
  EXPECT_NE(page.find(".cE6{color:#AA5500;background:#FFFF55}"), std::string::npos);
  // Only the class rules open with a colour. The cells that fill the row have the default colour
  // and must not add a third rule.
  EXPECT_EQ(occurrences(page, "{color:"), 2);
  EXPECT_EQ(page.find("http"), std::string::npos) << "the page needs no outside files";
}

}  // namespace
