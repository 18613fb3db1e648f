#pragma once

#include <string_view>

#include "platform/console.h"

/// The console's line discipline, shared by every step that prints.

/// Prints a text; one that does not fit in the rest of the line starts on a new
/// line, unless the cursor is at the start of a line already.
void printText(Console& console, std::string_view text);
/// Prints a number as a number item, under the same rule.
void printNumber(Console& console, float value);
void printNumber(Console& console, int value);
/// Ends the line.
void endLine(Console& console);

/// Begins a status line: blanks up to column 10, or, when the cursor stands
/// beyond column 10, a new line and nine blanks.
void beginStatusLine(Console& console);
/// A whole status line: its text and a line end.
void statusLine(Console& console, std::string_view text);
/// A status line of a text and a number, with or without its line end.
void statusLine(Console& console, std::string_view text, int number, bool endsLine = true);

/// Blanks up to the next 14-column print zone (columns 1, 15, 29, 43, 57, 71),
/// or a new line when that zone and its 14 columns do not fit on the line.
void advanceToPrintZone(Console& console);
