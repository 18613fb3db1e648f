/*
 * Lays out rows of text cells as right-aligned columns under a title. All rows are measured before
 * the first is written, since a late row may widen a column.
 */
#include "stats/text_grid.h"

#include <algorithm>

void widenGrid(GridWidths& widths, const GridRow& row) {
  widths.resize(std::max(widths.size(), row.size()));
  for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
}

void appendGridLine(std::string& out, const GridRow& row, const GridWidths& widths) {
  // Built apart from out so that trimming touches this line alone; a row of blanks becomes an
  // empty line.
  std::string line;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i > 0) line += ' ';
    // Widths count bytes: in a column of 5, "42" gets three blanks.
    if (i < widths.size() && widths[i] > row[i].size()) line.append(widths[i] - row[i].size(), ' ');
    line += row[i];
  }
  // An empty last cell leaves no blanks at the end of the line.
  out.append(line, 0, line.find_last_not_of(' ') + 1);
  out += '\n';
}

void appendGrid(std::string& out, std::string_view title, const std::vector<GridRow>& rows) {
  out += '\n';
  out += title;
  out += '\n';
  GridWidths widths;
  for (const GridRow& row : rows) widenGrid(widths, row);
  for (const GridRow& row : rows) appendGridLine(out, row, widths);
}

std::string printable(std::string_view text) {
  std::string shown(text);
  for (char& byte : shown) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x20 || code == 0x7F) byte = '?';
  }
  return shown;
}
