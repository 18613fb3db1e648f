#pragma once

#include <array>
#include <string_view>

/// The display labels of the twelve speed classes, as the statistics rows show
/// them before " bps": `kSpeedLabels[c - 1]` for speed class c, the order of
/// `RunTotals::speed`. Every report of calls by speed names the classes so.
inline constexpr std::array<std::string_view, 12> kSpeedLabels{
    "300-1200", "2400",  "9600",  "14400", "16800", "19200",
    "21600",    "24000", "26400", "28800", "31200", "33600+",
};
