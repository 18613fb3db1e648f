/*
 * Checks the dashboard's figures on hand-made day rows, with fixed dates in place of the clock.
 * The headline cases put rows just inside and just outside each period, so that a range one day
 * too long or too short changes a sum. The other tests cover the first day needed, the best day,
 * the signed change at the limits of the counts, and the average.
 */
#include "stats/dashboard_figures.h"

#include <gtest/gtest.h>

namespace {

// The text must be a valid ISO date, as the result is dereferenced unchecked.
Day dayOf(const char* text) { return *dayOfIsoText(text); }

/// A day's row with `calls` calls, all of one speed class.
PeriodRow dayRow(std::string day, std::int64_t calls) {
  PeriodRow row{std::move(day), {}, 1};
  row.counts.speed[3] = calls;
  return row;
}

// In the first case the last 7 days sum to 11 + 4 + 9 + 12 = 36, and the 7 before, from
// 2026-12-10, to 3 + 5 = 8; the 2 calls of 2026-12-09 fall outside. Last month's share is 100 + 20
// = 120 and leaves out the 1000 calls of 2026-11-24, a day past the 23 compared.
TEST(DashboardFigures, EachHeadlineFigureCountsItsDaysAndThoseBefore) {
  struct Case {
    const char* today;
    std::vector<PeriodRow> rows;
    std::vector<HeadlineFigure> expected;
  };
  const Case cases[] = {
      {"2026-12-23",
       {dayRow("2026-11-01", 100), dayRow("2026-11-23", 20), dayRow("2026-11-24", 1000),
        dayRow("2026-12-01", 7), dayRow("2026-12-09", 2), dayRow("2026-12-10", 3),
        dayRow("2026-12-16", 5), dayRow("2026-12-17", 11), dayRow("2026-12-21", 4),
        dayRow("2026-12-22", 9), dayRow("2026-12-23", 12)},
       {{"Today", "2026-12-23", 12, 9, "yesterday"},
        {"Yesterday", "2026-12-22", 9, 4, "the day before"},
        {"Last 7 days", "2026-12-17 to 2026-12-23", 36, 8, "the 7 days before"},
        {"This month", "2026-12-01 to 2026-12-23", 53, 120, "2026-11-01 to 2026-11-23"}}},
      // Over the turn of the year; nothing today.
      {"2027-01-03",
       {dayRow("2026-12-01", 1), dayRow("2026-12-03", 2), dayRow("2026-12-04", 50),
        dayRow("2026-12-21", 6), dayRow("2026-12-28", 3), dayRow("2027-01-01", 8),
        dayRow("2027-01-02", 5)},
       {{"Today", "2027-01-03", 0, 5, "yesterday"},
        {"Yesterday", "2027-01-02", 5, 8, "the day before"},
        {"Last 7 days", "2026-12-28 to 2027-01-03", 16, 6, "the 7 days before"},
        {"This month", "2027-01-01 to 2027-01-03", 13, 3, "2026-12-01 to 2026-12-03"}}},
      // The last day of a month after a shorter one: all of February, and
      // the month's first day alone.
      {"2027-03-31",
       {dayRow("2027-02-01", 4), dayRow("2027-02-28", 6), dayRow("2027-03-01", 1)},
       {{"Today", "2027-03-31", 0, 0, "yesterday"},
        {"Yesterday", "2027-03-30", 0, 0, "the day before"},
        {"Last 7 days", "2027-03-25 to 2027-03-31", 0, 0, "the 7 days before"},
        {"This month", "2027-03-01 to 2027-03-31", 1, 10, "2027-02-01 to 2027-02-28"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today);
    EXPECT_EQ(headline(c.rows, dayOf(c.today), std::nullopt).figures, c.expected);
  }
}

// Even early in a month the first of last month wins: for 2026-03-05, 13 days back is only
// 2026-02-20.
TEST(DashboardFigures, TheRowsNeededBeginWithLastMonthOrTwoWeeksBack) {
  EXPECT_EQ(headlineFirstDay(dayOf("2026-12-23")), dayOf("2026-11-01"));
  EXPECT_EQ(headlineFirstDay(dayOf("2027-01-03")), dayOf("2026-12-01"));
  EXPECT_EQ(headlineFirstDay(dayOf("2026-03-05")), dayOf("2026-02-01"));
}

// The day rows are empty here, so the best day can only come from the third argument.
TEST(DashboardFigures, TheBestDayIsTheBusiestRowUnlessItHadNoCall) {
  const Day today = dayOf("2026-12-23");
  EXPECT_EQ(headline({}, today, dayRow("2025-07-04", 81)).best, (BestDay{"2025-07-04", 81}));
  EXPECT_EQ(headline({}, today, dayRow("2025-07-04", 0)).best, std::nullopt);
  EXPECT_EQ(headline({}, today, std::nullopt).best, std::nullopt);
}

TEST(DashboardFigures, AChangeIsSignedAndStaysWithinTheCounts) {
  struct Case {
    std::int64_t calls, before;
    const char* text;
  };
  // The last two differences do not fit in 64 bits: the largest count minus -5 stays at the
  // maximum, and the reverse at the minimum.
  const Case cases[] = {{12, 9, "+3"},
                        {4, 9, "-5"},
                        {7, 7, "0"},
                        {kLargestCount, -5, "+9223372036854775807"},
                        {-5, kLargestCount, "-9223372036854775808"}};
  for (const Case& c : cases) EXPECT_EQ(changeText(c.calls, c.before), c.text) << c.text;
}

TEST(DashboardFigures, TheAverageCountsDaysWithoutARowAsNone) {
  const std::vector<PeriodRow> rows = {dayRow("2026-12-01", 30), dayRow("2026-12-10", 15),
                                       dayRow("2026-12-11", 99)};
  // 30 + 15 calls over 10 days, both ends included, make 4.5. Dividing by the two rows would give
  // 22.5, and the 99 calls lie a day past the range.
  EXPECT_DOUBLE_EQ(averageCalls(rows, dayOf("2026-12-01"), dayOf("2026-12-10")), 4.5);
  EXPECT_DOUBLE_EQ(averageCalls(rows, dayOf("2026-12-11"), dayOf("2026-12-10")), 0);
}

}  // namespace
