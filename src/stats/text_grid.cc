/*
 * Lays out text tables and replaces control bytes in text to be printed. The grid takes two
 * passes, since a cell can be padded only once the widest cell of its column is known.
 */
#include "stats/text_grid.h"

#include <algorithm>

void appendGrid(std::string& out, std::string_view title, const std::vector<GridRow>& rows) {
  out += '\n';
  out += title;
  out += '\n';
  std::vector<std::size_t> widths;
  for (const GridRow& row : rows) {
    // Rows may differ in length: the list only grows, and a new column starts at width 0.
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  for (const GridRow& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) line += ' ';
      line.append(widths[i] - row[i].size(), ' ');
      line += row[i];
    }
    // An empty last cell leaves no blanks at the end of the line.
    out.append(line, 0, line.find_last_not_of(' ') + 1);
    out += '\n';
  }
}

std::string printable(std::string_view text) {
  std::string shown(text);
  for (char& byte : shown) {
    // Where char is signed, bytes from 80 up are negative and would pass for controls without this
    // cast.
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x20 || code == 0x7F) byte = '?';
  }
  return shown;
}
