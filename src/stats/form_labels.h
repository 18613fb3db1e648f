#pragma once

#include <array>
#include <string>
#include <string_view>

/// Short weekday names, Sunday first as the weekday counts are.
inline constexpr std::array<std::string_view, 7> kWeekdayAbbreviations{"Sun", "Mon", "Tue", "Wed",
                                                                       "Thu", "Fri", "Sat"};

/// The two-digit label of an hour of the day, 00 to 23.
inline std::string hourLabel(std::size_t hour) {
  std::string label = hour < 10 ? "0" : "";
  label += std::to_string(hour);
  return label;
}
