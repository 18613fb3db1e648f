/*
 * Writes each row up to its last non-blank character and converts it byte by byte.
 */
#include "view/plain_text.h"

#include "screen/cp437.h"

std::string plainText(const Screen& screen) {
  std::string text;
  for (std::size_t index = 0; index < screen.rowEnds.size(); ++index) {
    const std::span<const Cell> row = rowOf(screen, index);
    // Colour does not count: blanks on a coloured background go too.
    std::size_t length = row.size();
    while (length > 0 && row[length - 1].byte == ' ') --length;
    for (std::size_t i = 0; i < length; ++i) text += utf8Of(row[i].byte);
    text += '\n';
  }
  return text;
}
