#pragma once

#include <string>
#include <string_view>

/// The PNG picture of ANSI art (the form of `ansiArt`) as the PC's text screen
/// shows it: the 8x16 code page 437 font in 9-pixel cells, 80 columns, bright
/// backgrounds for blink. Rendered in memory by libansilove; throws `Error` 7
/// when it runs out of memory and 5 on any other failure.
std::string pngOfAnsiArt(std::string_view ansi);
