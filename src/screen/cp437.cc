#include "screen/cp437.h"

#include <array>
#include <iconv.h>
#include <string_view>

#include "errors/error.h"

namespace {

using GlyphTable = std::array<std::string, 256>;

/// What the PC's text screen shows for the bytes below 20 and for 7F, which
/// the converter passes on as control characters: raw, they would reach a
/// terminal as escape sequences, bells and title changes. Line feed and
/// carriage return stay themselves; 00 shows as a blank.
constexpr std::array<std::string_view, 32> kControlGlyphs = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "\n", "♂", "♀", "\r", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→",  "←", "∟", "↔",  "▲", "▼",
};
constexpr std::string_view kDeleteGlyph = "⌂";

/// Converts every byte on its own, so that a byte the converter rejects costs
/// only its own glyph (it shows as U+FFFD).
GlyphTable convertedTable() {
  iconv_t converter = ::iconv_open("UTF-8", "CP437");
  if (converter == reinterpret_cast<iconv_t>(-1)) throw Error{error_code::kIllegalValue};
  GlyphTable table;
  for (int code = 0; code < 256; ++code) {
    char in = static_cast<char>(code);
    char out[8];
    char* inPointer = &in;
    char* outPointer = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (::iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) ==
        static_cast<std::size_t>(-1)) {
      table[code] = "\xEF\xBF\xBD";
    } else {
      table[code].assign(out, static_cast<std::size_t>(outPointer - out));
    }
  }
  ::iconv_close(converter);
  for (std::size_t code = 0; code < kControlGlyphs.size(); ++code) {
    table[code] = kControlGlyphs[code];
  }
  table[0x7F] = kDeleteGlyph;
  return table;
}

}  // namespace

const std::string& utf8Of(char cp437Byte) {
  static const GlyphTable table = convertedTable();
  return table[static_cast<unsigned char>(cp437Byte)];
}
