#pragma once

#include <string>

/// The UTF-8 text of one code page 437 byte, from the program's own table;
/// the bytes below 20 other than line feed and carriage return, and 7F, are
/// the glyphs the PC's screen shows for them (← for 1B, • for 07, ⌂ for 7F),
/// never control characters.
const std::string& utf8Of(char cp437Byte);
