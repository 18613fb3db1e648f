#pragma once

#include <string>

/// The form of a number printed on the console without a template: a sign
/// character (blank or "-"), the value, one trailing blank. A single-precision
/// value is rounded, halves away from zero, to 7 significant digits; it is
/// written in fixed notation (".5", "1234567") when that needs no more than 7
/// digits and an exponent of at most 7, otherwise in exponential notation
/// ("1.234568E+07", "1.5E-07"). Zero, negative zero included, is " 0 ".
std::string numberItem(float value);
std::string numberItem(int value);

/// The sign character and digits of a number item, without the trailing blank.
std::string numberText(float value);
