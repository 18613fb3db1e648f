#pragma once

#include <string>
#include <string_view>

/// The board's name as TALLIX.CFG holds it (code page 437) in the UTF-8 of
/// a mail or a picture's title: the bytes a terminal would take for its
/// controls as "?".
std::string boardNameText(std::string_view cp437);
