#pragma once

#include <string>
#include <string_view>

#include "screen/screen.h"

/// The screen as one self-contained HTML page (UTF-8, no outside files) for a
/// board's web page: the screen's text in one <pre>, a row to a line, each run
/// of characters of one colour a <span> painted in its two colours of the PC's
/// 16, on an 80-column screen of 9 x 16 pixel cells in a monospace font that
/// has the box-drawing and block characters. `title` (code page 437) is the
/// page's title.
std::string htmlPage(const Screen& screen, std::string_view title);

/// The screen's rows as the page's <pre> holds them: each row a line, ended
/// by "\n", of one <span> per run of characters of one colour (the screen's
/// default colour without a class, any other with "c" and its two hex digits).
std::string htmlRows(const Screen& screen);

/// Code page 437 bytes as the UTF-8 text of an HTML page, with the characters
/// HTML reserves escaped.
std::string htmlText(std::string_view bytes);

/// The style sheet of a <pre class="screen"> of `htmlRows(screen)`: the cells,
/// the screen's colours and its font, for a page that shows the screen among
/// other things.
std::string htmlScreenStyle(const Screen& screen);

/// Where the page puts the screen's top left corner, in CSS pixels from the
/// page's top left corner, and how large one cell is.
inline constexpr int kHtmlScreenOffset = 16;
inline constexpr int kHtmlCellWidth = 9;
inline constexpr int kHtmlCellHeight = 16;
