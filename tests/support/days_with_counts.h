#pragma once

#include "days/day_counts.h"

/// The days of `days` that hold any count: a day the day rule passed through
/// with no line is kept by neither store, so two ways of counting may differ
/// in such days alone.
inline DaysCounted daysWithCounts(const DaysCounted& days) {
  DaysCounted counted;
  for (const auto& [day, counts] : days) {
    if (counts != DayCounts{}) counted[day] = counts;
  }
  return counted;
}
