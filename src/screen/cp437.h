#pragma once

#include <string>

/// The UTF-8 text of one code page 437 byte, from the operating system's iconv
/// converter (built once, on first use); the bytes below 20 other than line
/// feed and carriage return, and 7F, are the glyphs the PC's screen shows for
/// them (← for 1B, • for 07, ⌂ for 7F), never control characters. Throws
/// `Error` 5 when the operating system cannot convert from code page 437.
const std::string& utf8Of(char cp437Byte);
