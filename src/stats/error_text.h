#pragma once

#include <string>
#include <string_view>

/// What an error code of a file operation means, for a message on standard error.
std::string errorText(int code);

/// What tallix-stats says of the configuration's history when SQLite finds it
/// damaged: the next run of tallix keeps it aside and begins it anew, so it
/// is no fault of the report's.
inline constexpr std::string_view kDamagedHistoryText =
    "TALLIX.DB is damaged; the next run of tallix keeps it aside and begins it anew";

/// What tallix-stats says when a sum of the history passed the largest count.
inline constexpr std::string_view kSaturatedSumText =
    "a sum passed 9223372036854775807 and is shown as that";
