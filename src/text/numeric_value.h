#pragma once

#include <string_view>

/// The numeric value of a text: blanks, tabs and line feeds before the number
/// are skipped; then an optional sign, digits with an optional decimal point and
/// an optional exponent (E or D, either case); blanks, tabs, line feeds and
/// carriage returns between these are skipped too, so "2 5" reads as 25.
/// Reading stops at the first character that cannot go on with the number; a
/// text without a number gives 0. "&H" and "&O" read hexadecimal and octal
/// digits. A value too large for a double is an infinity.
double numericValue(std::string_view text);

/// A piece of text read as a numeric value and rounded, halves to even (the
/// month, day, year and hour fields of date and time texts). Throws 6 for a
/// value no whole number of the program holds.
long fieldValue(std::string_view text);
