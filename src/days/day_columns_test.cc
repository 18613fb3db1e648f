#include "days/day_columns.h"

#include <gtest/gtest.h>

namespace {

/// Counts that differ in every column: column i holds 1000 + i.
DayCounts distinctCounts() {
  DayCounts counts;
  for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
    countOf(counts, kDayColumns[i]) = static_cast<std::int64_t>(1000 + i);
  }
  return counts;
}

TEST(DayColumns, EachColumnIsACountOfItsOwn) {
  // With the build's check that DayCounts holds as many counts as the table
  // has columns, this makes each field of DayCounts the count of one column.
  for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
    SCOPED_TRACE(kDayColumns[i].name);
    DayCounts counts;
    countOf(counts, kDayColumns[i]) = 1;
    EXPECT_NE(counts, DayCounts{});
    for (std::size_t j = 0; j < kDayColumns.size(); ++j) {
      if (j != i) {
        EXPECT_EQ(countOf(counts, kDayColumns[j]), 0) << kDayColumns[j].name;
      }
    }
  }
}

TEST(DayColumns, CountsAddColumnByColumnAndTheCallsAreTheSpeedClasses) {
  DayCounts sum = distinctCounts();
  addCounts(sum, distinctCounts());
  std::int64_t calls = 0;
  for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
    EXPECT_EQ(countOf(sum, kDayColumns[i]), 2 * static_cast<std::int64_t>(1000 + i))
        << kDayColumns[i].name;
    if (kDayColumns[i].group == CountGroup::kSpeed) calls += countOf(sum, kDayColumns[i]);
  }
  EXPECT_EQ(callsOf(sum), calls);
}

}  // namespace
