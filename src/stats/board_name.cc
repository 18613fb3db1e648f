/*
 * Converts the name byte by byte, as unsigned values so that bytes from 0x80 up never compare
 * below 0x20.
 */
#include "stats/board_name.h"

#include "screen/cp437.h"

std::string boardNameText(std::string_view cp437) {
  std::string text;
  for (char c : cp437) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      text += '?';
    } else if (byte >= 0x80) {
      text += utf8Of(c);
    } else {
      text += c;
    }
  }
  return text;
}
