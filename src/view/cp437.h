#pragma once

#include <string>

/// The UTF-8 text of one code page 437 byte, from the operating system's iconv
/// converter (built once, on first use). Throws `Error` 5 when the operating
/// system cannot convert from code page 437.
const std::string& utf8Of(char cp437Byte);
