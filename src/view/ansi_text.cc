/*
 * Writes a screen as text with ANSI colour sequences, once for a terminal in UTF-8 and once as art
 * in the screen's own bytes. Both go through ansiText, which walks the rows and leaves the colour
 * sequence, glyph and line end to an AnsiForm.
 */
#include "view/ansi_text.h"

#include <string_view>

#include "screen/cp437.h"

namespace {

/// SGR colour numbers count red, green, blue as bits 0, 1, 2; the PC's colours
/// count blue, green, red.
int sgrColour(int pcColour) {
  // Swaps bits 0 and 2: PC blue 1 becomes 4, red 4 becomes 1, and green 2 stays.
  constexpr int kSgrOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kSgrOfPc[pcColour & 7];
}

int foregroundOf(Colour colour) { return colour & 0x0F; }
int backgroundOf(Colour colour) { return colour >> 4; }

std::string terminalSgr(Colour colour) {
  const int foreground = foregroundOf(colour);
  const int background = backgroundOf(colour);
  return "\x1b[0;" + std::to_string((foreground < 8 ? 30 : 90) + sgrColour(foreground)) + ';' +
         std::to_string((background < 8 ? 40 : 100) + sgrColour(background)) + 'm';
}

// Brightness is carried by bold (1) and blink (5), so the leading 0 is needed to clear them from
// the colour before. Colour 0x1E gives 0;1;33;44 here and 0;93;44 in terminalSgr.
std::string artSgr(Colour colour) {
  const int foreground = foregroundOf(colour);
  const int background = backgroundOf(colour);
  std::string sgr = "\x1b[0;";
  if (foreground >= 8) sgr += "1;";
  if (background >= 8) sgr += "5;";
  return sgr + std::to_string(30 + sgrColour(foreground)) + ';' +
         std::to_string(40 + sgrColour(background)) + 'm';
}

struct AnsiForm {
  std::string (*sgr)(Colour);
  void (*appendGlyph)(std::string&, char);
  std::string_view lineEnd;
  // Whether a row of full width moves to the next line by itself, so that a line end would add an
  // empty one.
  bool fullRowWraps;
};

constexpr std::string_view kReset = "\x1b[0m";

std::string ansiText(const Screen& screen, const AnsiForm& form) {
  std::string text;
  for (std::size_t index = 0; index < screen.rowEnds.size(); ++index) {
    const std::span<const Cell> row = rowOf(screen, index);
    bool coloured = false;
    Colour current = kDefaultColour;
    for (const Cell& cell : row) {
      // The flag makes a row's first cell write its colour even when it equals kDefaultColour, as
      // each coloured row ends in a reset.
      if (!coloured || cell.colour != current) {
        text += form.sgr(cell.colour);
        current = cell.colour;
        coloured = true;
      }
      form.appendGlyph(text, cell.byte);
    }
    if (coloured) text += kReset;
    if (!form.fullRowWraps || row.size() < Screen::kWidth) text += form.lineEnd;
  }
  return text;
}

}  // namespace

std::string terminalText(const Screen& screen) {
  return ansiText(screen, {terminalSgr, [](std::string& text, char byte) { text += utf8Of(byte); },
                           "\n", false});
}

std::string ansiArt(const Screen& screen) {
  return ansiText(screen,
                  {artSgr, [](std::string& text, char byte) { text += byte; }, "\r\n", true});
}
