#include "days/day_counts.h"

#include <numeric>

#include "days/day_columns.h"

std::int64_t callsOf(const DayCounts& counts) {
  return std::accumulate(counts.speed.begin(), counts.speed.end(), std::int64_t{0});
}

void addCounts(DayCounts& counts, const DayCounts& more) {
  for (const DayColumn& column : kDayColumns) countOf(counts, column) += countOf(more, column);
}
