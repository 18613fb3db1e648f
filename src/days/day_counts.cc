/*
 * Sums day counts without overflow: a single saturating addition serves both the total over the
 * speed classes and the column-by-column sum, which walks kDayColumns instead of naming fields.
 */
#include "days/day_counts.h"

#include "days/day_columns.h"

std::int64_t saturatingSum(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // A sum overflows only when both operands have the same sign, so the sign of `b` alone tells
  // which end was passed.
  return b > 0 ? kLargestCount : std::numeric_limits<std::int64_t>::min();
}

std::int64_t callsOf(const DayCounts& counts) {
  std::int64_t calls = 0;
  for (std::int64_t count : counts.speed) calls = saturatingSum(calls, count);
  return calls;
}

void addCounts(DayCounts& counts, const DayCounts& more) {
  for (const DayColumn& column : kDayColumns) {
    std::int64_t& count = countOf(counts, column);
    count = saturatingSum(count, countOf(more, column));
  }
}

bool reachesLargestCount(const DayCounts& counts) {
  // The calls can saturate while each class is still below the limit, so the total is tested apart
  // from the columns.
  if (callsOf(counts) == kLargestCount) return true;
  for (const DayColumn& column : kDayColumns) {
    if (countOf(counts, column) == kLargestCount) return true;
  }
  return false;
}
