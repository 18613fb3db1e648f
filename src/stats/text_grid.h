#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// The pieces of the table form: grids for a terminal.

using GridRow = std::vector<std::string>;

/// The width of each column of a grid: its widest cell.
using GridWidths = std::vector<std::size_t>;

/// Widens `widths` to hold each cell of `row`.
void widenGrid(GridWidths& widths, const GridRow& row);

/// One line of a grid: every cell right-aligned to its column's width, no
/// blanks at the end of the line.
void appendGridLine(std::string& out, const GridRow& row, const GridWidths& widths);

/// A blank line, `title`, then the rows, every column right-aligned to its
/// widest cell, no line ending in blanks.
void appendGrid(std::string& out, std::string_view title, const std::vector<GridRow>& rows);

/// A text from a file as the table prints it: the bytes below 20 and 7F,
/// which a terminal would take for its controls, become "?".
std::string printable(std::string_view text);
