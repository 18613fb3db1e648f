/*
 * Checks the saturating arithmetic on single pairs of numbers around both ends of the range, then
 * through whole DayCounts, where a total can saturate though no speed class has.
 */
#include "days/day_counts.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t kSmallest = std::numeric_limits<std::int64_t>::min();

TEST(SaturatingSum, IsExactWithinTheRangeAndStaysAtTheEndItPassed) {
  struct Case {
    std::int64_t a, b, sum;
  };
  // The two addends near 2^62 make 2^63 - 2, one below the largest count: a sum that large but
  // still in range must come out exact.
  const Case cases[] = {
      {2, 3, 5},
      {kLargestCount - 1, 1, kLargestCount},
      {kLargestCount, 1, kLargestCount},
      {kLargestCount / 2 + 1, kLargestCount / 2 + 1, kLargestCount},
      {(std::int64_t{1} << 62) + 7, (std::int64_t{1} << 62) - 9, kLargestCount - 1},
      {-5, 3, -2},
      {kSmallest, -1, kSmallest},
      {kLargestCount, kSmallest, -1},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(std::to_string(each.a) + " + " + std::to_string(each.b));
    EXPECT_EQ(saturatingSum(each.a, each.b), each.sum);
    EXPECT_EQ(saturatingSum(each.b, each.a), each.sum);
  }
}

TEST(DayCounts, SumsSaturateCountByCountAndSaySo) {
  DayCounts counts;
  counts.speed[0] = kLargestCount - 10;
  counts.speed[1] = 20;
  counts.minutesLogged = kLargestCount - 1;
  EXPECT_EQ(callsOf(counts), kLargestCount);
  EXPECT_TRUE(reachesLargestCount(counts));

  DayCounts more;
  more.minutesLogged = 5;
  more.hour[3] = 4;
  DayCounts sum = counts;
  addCounts(sum, more);
  EXPECT_EQ(sum.minutesLogged, kLargestCount);
  EXPECT_EQ(sum.hour[3], 4);
  // Saturation in minutesLogged must not spill into other columns.
  EXPECT_EQ(sum.speed[0], kLargestCount - 10);

  DayCounts small;
  small.speed[0] = 3;
  small.doors = 1;
  // Both arguments are one object: each column's sum is complete before it is stored, so 3 becomes
  // 6.
  addCounts(small, small);
  EXPECT_EQ(callsOf(small), 6);
  EXPECT_EQ(small.doors, 2);
  EXPECT_FALSE(reachesLargestCount(small));
}

}  // namespace
