#include "screen/cp437.h"

#include <array>
#include <string_view>

namespace {

/// What the PC's text screen shows for each byte of code page 437, as UTF-8:
/// the bytes below 20 and 7F as their glyphs, never as the control
/// characters they are elsewhere (raw, they would reach a terminal as escape
/// sequences, bells and title changes); line feed and carriage return stay
/// themselves, and 00 shows as a blank. The table is the program's own, so
/// that every system shows the same.
constexpr std::array<std::string_view, 256> kGlyphs = {
    // 00 to 1F
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "\n", "♂", "♀", "\r", "♫", "☼", "►", "◄", "↕",
    "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    // 20 to 7F: ASCII, and the house for 7F
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/", "0", "1", "2",
    "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?", "@", "A", "B", "C", "D", "E",
    "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X",
    "Y", "Z", "[", "\\", "]", "^", "_", "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k",
    "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~",
    "⌂",
    // 80 to FF
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å", "É", "æ", "Æ",
    "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ", "á", "í", "ó", "ú", "ñ", "Ñ",
    "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»", "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕",
    "╣", "║", "╗", "╝", "╜", "╛", "┐", "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦",
    "╠", "═", "╬", "╧", "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐",
    "▀", "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩", "≡", "±",
    "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■",
    "\u00A0",  // no-break space
};

}  // namespace

const std::string& utf8Of(char cp437Byte) {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> glyphs;
    for (std::size_t code = 0; code < glyphs.size(); ++code) glyphs[code] = kGlyphs[code];
    return glyphs;
  }();
  return table[static_cast<unsigned char>(cp437Byte)];
}
