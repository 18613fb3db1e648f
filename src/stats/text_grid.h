#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The pieces of the table form: grids for a terminal.

using GridRow = std::vector<std::string>;

/// A blank line, `title`, then the rows, every column right-aligned to its
/// widest cell, no line ending in blanks.
void appendGrid(std::string& out, std::string_view title, const std::vector<GridRow>& rows);

/// A text from a file as the table prints it: the bytes below 20 and 7F,
/// which a terminal would take for its controls, become "?".
std::string printable(std::string_view text);
