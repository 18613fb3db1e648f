/*
 * Checks the text form against whole expected strings, with rows made from plain text in one
 * colour.
 */
#include "view/plain_text.h"

#include <gtest/gtest.h>

namespace {

std::vector<Cell> cells(std::string_view text, Colour colour = kDefaultColour) {
  std::vector<Cell> row;
  for (char byte : text) row.push_back(Cell{byte, colour});
  return row;
}

TEST(PlainText, IsUtf8WithoutColoursOrTrailingBlanks) {
  // The blanks at the end go despite their blue background; the leading one stays.
  const Screen screen = screenOfRows({cells("\xDA\xC4\xBF  ", 0x1F), {}, cells(" \xDC 5%", 0x0D)});
  EXPECT_EQ(plainText(screen), "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\n\n \xE2\x96\x84 5%\n");
}

TEST(PlainText, OfAnEmptyScreenIsEmpty) { EXPECT_EQ(plainText(Screen{}), ""); }

}  // namespace
