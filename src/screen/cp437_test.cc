#include "screen/cp437.h"

#include <iconv.h>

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

// The bytes 20 to FF but 7F are the code page as the C library's converter
// has it: the table is the program's own, so that a system without one
// shows the same.
TEST(Glyphs, AreTheCodePageOfTheSystemsConverter) {
  iconv_t converter = ::iconv_open("UTF-8", "CP437");
  if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP437 converter";
  for (int code = 0x20; code < 256; ++code) {
    if (code == 0x7F) continue;
    char in = static_cast<char>(code);
    char out[8];
    char* inPointer = &in;
    char* outPointer = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(::iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft),
              static_cast<std::size_t>(-1))
        << code;
    EXPECT_EQ(utf8Of(in), std::string(out, static_cast<std::size_t>(outPointer - out))) << code;
  }
  ::iconv_close(converter);
}
