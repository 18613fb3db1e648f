#pragma once

#include <string>

#include "screen/screen.h"

/// The screen as ANSI text: colours as SGR escape sequences, each row ending
/// in the default colours.

/// UTF-8 for a terminal: bright colours as SGR 90-97 and 100-107, rows ended
/// by "\n".
std::string terminalText(const Screen& screen);

/// The .ANS form that BBS software and art viewers show: code page 437 bytes,
/// a bright foreground as bold, a bright background as blink (the viewers'
/// "iCE colours"), rows ended by CR LF. A full row of 80 cells has no line end
/// of its own: the viewer's cursor wraps by itself.
std::string ansiArt(const Screen& screen);
