/*
 * Compares the bytes that the terminal and the art renderer give for small hand-built screens.
 * Nearly all checks compare the whole output, so a changed escape, reset or line end shows up at
 * once. The cases go from the codes of a single cell, through runs of one colour and the two
 * character encodings, to the row that fills the full width.
 */
#include "view/ansi_text.h"

#include <string>

#include <gtest/gtest.h>

namespace {

Screen oneCell(char byte, Colour colour) { return screenOfRows({{Cell{byte, colour}}}); }

struct SgrCase {
  Colour colour;
  const char* terminal;  ///< bright colours as 90-97 and 100-107
  const char* art;       ///< bright colours as bold and blink
};

class ColourCodes : public testing::TestWithParam<SgrCase> {};

// The PC numbers blue 1 and red 4; SGR the other way round.
TEST_P(ColourCodes, NameThePcColoursInSgrOrder) {
  const SgrCase& c = GetParam();
  EXPECT_EQ(terminalText(oneCell('x', c.colour)), std::string(c.terminal) + "x\x1b[0m\n");
  EXPECT_EQ(ansiArt(oneCell('x', c.colour)), std::string(c.art) + "x\x1b[0m\r\n");
}

// The high hex digit is the background and the low one the foreground. 0xE3 has background 14,
// which is 6 + 8: colour 6 is 3 in SGR order, so the terminal gets 103 and the art gets blink (5)
// with 43.
INSTANTIATE_TEST_SUITE_P(Cases, ColourCodes,
                         testing::Values(SgrCase{0x07, "\x1b[0;37;40m", "\x1b[0;37;40m"},
                                         SgrCase{0x1F, "\x1b[0;97;44m", "\x1b[0;1;37;44m"},
                                         SgrCase{0x0C, "\x1b[0;91;40m", "\x1b[0;1;31;40m"},
                                         SgrCase{0x06, "\x1b[0;33;40m", "\x1b[0;33;40m"},
                                         SgrCase{0x71, "\x1b[0;34;47m", "\x1b[0;34;47m"},
                                         SgrCase{0xE3, "\x1b[0;36;103m", "\x1b[0;5;36;43m"},
                                         SgrCase{0x8D, "\x1b[0;95;100m", "\x1b[0;1;5;35;40m"}));

// The empty row gives a bare line end. The last row names 0x0B again although the cell before it
// had that colour, because the reset at a row's end has undone it.
TEST(AnsiText, ChangesColourOnlyWhereItChanges) {
  const Screen screen =
      screenOfRows({{Cell{'a', 0x0E}, Cell{'b', 0x0E}, Cell{'c', 0x0B}}, {}, {Cell{'d', 0x0B}}});
  EXPECT_EQ(terminalText(screen),
            "\x1b[0;93;40mab\x1b[0;96;40mc\x1b[0m\n\n\x1b[0;96;40md\x1b[0m\n");
}

TEST(AnsiText, TerminalGetsUtf8AndArtKeepsCodePage437) {
  const Screen screen = screenOfRows({{Cell{'\xDA', 0x0F}, Cell{'\xDB', 0x0F}}});
  EXPECT_EQ(terminalText(screen), "\x1b[0;97;40m\xE2\x94\x8C\xE2\x96\x88\x1b[0m\n");
  EXPECT_EQ(ansiArt(screen), "\x1b[0;1;37;40m\xDA\xDB\x1b[0m\r\n");
}

TEST(AnsiText, AFullRowOfArtWrapsWithoutALineEnd) {
  const Screen screen = screenOfRows({std::vector<Cell>(80, Cell{'x', 0x07}), {Cell{'y', 0x07}}});
  const std::string art = ansiArt(screen);
  // The reset is written even where CR LF is not, so the next row has to set its colour anew.
  EXPECT_EQ(art, "\x1b[0;37;40m" + std::string(80, 'x') + "\x1b[0m\x1b[0;37;40my\x1b[0m\r\n");
  // A terminal's cursor waits at the last column, so a line end is right there.
  EXPECT_NE(terminalText(screen).find(std::string(80, 'x') + "\x1b[0m\n"), std::string::npos);
}

}  // namespace
