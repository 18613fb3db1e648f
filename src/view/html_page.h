#pragma once

#include <string>
#include <string_view>

#include "view/screen.h"

/// The screen as one self-contained HTML page (UTF-8, no outside files) for a
/// board's web page: a grid of 80 columns of 9 x 16 pixel cells, each cell
/// painted in its two colours of the PC's 16, in a monospace font that has the
/// box-drawing and block characters. `title` (code page 437) is the page's
/// title.
std::string htmlPage(const Screen& screen, std::string_view title);

/// Where the page puts the screen's top left corner, in CSS pixels from the
/// page's top left corner, and how large one cell is.
inline constexpr int kHtmlScreenOffset = 16;
inline constexpr int kHtmlCellWidth = 9;
inline constexpr int kHtmlCellHeight = 16;
