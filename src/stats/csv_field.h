#pragma once

#include <string>
#include <string_view>

/// The CSV forms' fields, as RFC 4180 and spreadsheets read them.

/// A text from a file or the history as a CSV field: its control bytes shown
/// as the table shows them (`printable`), a leading "=", "+", "-" or "@"
/// kept from a spreadsheet's formulas by a "'" before it, and the field
/// quoted, its quotes doubled, when it holds a comma, a quote or a line end.
/// Numbers the program writes are not texts: they are written as they are,
/// a negative one with its "-".
std::string csvText(std::string_view text);
