#pragma once

#include <string>

#include "screen/screen.h"

/// The screen's text in UTF-8 without colours, for mail and logs: one line per
/// row ended by "\n", blanks at the end of a row left out.
std::string plainText(const Screen& screen);
