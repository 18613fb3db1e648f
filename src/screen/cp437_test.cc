/*
 * Checks `utf8Of` in two ways: chosen bytes against the exact UTF-8 expected for them, then all
 * 256 byte values against the rule that no control character comes out. The first test pins
 * particular glyphs, the second guards the bytes that have no case of their own.
 */
#include "screen/cp437.h"

#include <gtest/gtest.h>

namespace {

struct GlyphCase {
  char byte;
  const char* utf8;
};

class Glyphs : public testing::TestWithParam<GlyphCase> {};

TEST_P(Glyphs, AreWhatThePcScreenShows) {
  // The byte is printed as a number, since a raw control byte would garble the message; where char
  // is signed, DA prints as -38.
  EXPECT_EQ(utf8Of(GetParam().byte), GetParam().utf8) << int(GetParam().byte);
}

INSTANTIATE_TEST_SUITE_P(Cases, Glyphs,
                         testing::Values(GlyphCase{'A', "A"}, GlyphCase{'@', "@"},
                                         GlyphCase{'\xDA', "┌"}, GlyphCase{'\xDB', "█"},
                                         GlyphCase{'\x9B', "¢"}, GlyphCase{'\xFF', "\u00A0"},
                                         // The control bytes as their glyphs.
                                         GlyphCase{'\x00', " "}, GlyphCase{'\x01', "☺"},
                                         GlyphCase{'\x07', "•"}, GlyphCase{'\x08', "◘"},
                                         GlyphCase{'\x09', "○"}, GlyphCase{'\x0E', "♫"},
                                         GlyphCase{'\x1A', "→"}, GlyphCase{'\x1B', "←"},
                                         GlyphCase{'\x1F', "▼"}, GlyphCase{'\x7F', "⌂"},
                                         // The line's own ends stay themselves.
                                         GlyphCase{'\n', "\n"}, GlyphCase{'\r', "\r"}));

TEST(Glyphs, NoByteBecomesAControlCharacter) {
  for (int code = 0; code < 256; ++code) {
    if (code == '\n' || code == '\r') continue;
    const std::string& glyph = utf8Of(static_cast<char>(code));
    ASSERT_FALSE(glyph.empty()) << code;
    // Without the unsigned cast, a lead byte such as E2 would be negative where char is signed and
    // would count as below 0x20.
    const auto first = static_cast<unsigned char>(glyph[0]);
    EXPECT_FALSE(first < 0x20 || first == 0x7F) << code;
    // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F in UTF-8.
    EXPECT_FALSE(glyph.size() == 2 && first == 0xC2 && static_cast<unsigned char>(glyph[1]) < 0xA0)
        << code;
  }
}

}  // namespace
