/*
 * Checks the date arithmetic and the bars of the history charts on counts built by hand, with no
 * database. The tests cover the choice of the range, the filling of gaps in days and months, and
 * the charts drawn from summed counts. historyCharts, which joins these to the queries, is not
 * called here.
 */
#include "stats/history_charts.h"

#include <gtest/gtest.h>

namespace {

// Dereferenced unchecked, so the text must be a valid date.
Day day(const char* iso) { return *dayOfIsoText(iso); }

// Puts the calls into a single speed slot, enough for callsOf to return that number; which slot it
// is does not matter to the day and month charts.
PeriodRow callsRow(std::string period, std::int64_t calls) {
  PeriodRow row;
  row.period = std::move(period);
  row.counts.speed[1] = calls;
  return row;
}

TEST(HistoryCharts, TheRangeIsTheLast31DaysUpToTodayOrToTheEnd) {
  struct Case {
    std::optional<const char*> begin, end;
    const char* first;
    const char* last;
  };
  // clang-format off
  const Case cases[] = {
      {{}, {}, "2026-11-23", "2026-12-23"},
      {{}, "2026-03-01", "2026-01-30", "2026-03-01"},            // across a February of 28 days
      {"2026-12-01", {}, "2026-12-01", "2026-12-23"},
      {"2025-06-01", "2026-06-30", "2025-06-01", "2026-06-30"},  // as long as asked
      {"2027-01-05", {}, "2027-01-05", "2027-01-05"},            // a start after today: that day
  };
  // clang-format on
  for (const Case& c : cases) {
    HistoryFilter filter;
    if (c.begin) filter.begin = day(*c.begin);
    if (c.end) filter.end = day(*c.end);
    // Today is passed in, so the expected dates hold whenever the test runs. In the second case,
    // 30 days back from 2026-03-01 cross the 28 days of February and land on 2026-01-30.
    const ReportRange range = reportRange(filter, day("2026-12-23"));
    EXPECT_EQ(isoText(range.first), c.first);
    EXPECT_EQ(isoText(range.last), c.last);
  }
}

TEST(HistoryCharts, EveryDayAndMonthOfTheRangeHasABarDaysWithoutCallsAtZero) {
  // The rows lack the first and third day of the range, so a gap is tested both at the start and
  // between two filled days.
  const ChartSeries days = dailyCalls({callsRow("2026-12-01", 4), callsRow("2026-12-03", 9)},
                                      {day("2026-11-30"), day("2026-12-03")});
  EXPECT_EQ(days.title, "Calls per day, 2026-11-30 to 2026-12-03");
  ASSERT_EQ(days.bars.size(), 4u);
  const std::pair<const char*, std::int64_t> expected[] = {
      {"2026-11-30", 0}, {"2026-12-01", 4}, {"2026-12-02", 0}, {"2026-12-03", 9}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(days.bars[i].name, expected[i].first);
    EXPECT_EQ(days.bars[i].value, expected[i].second);
    EXPECT_EQ(days.bars[i].valueText, std::to_string(expected[i].second));
  }
  EXPECT_EQ(days.bars[0].label, "30");
  EXPECT_EQ(days.bars[1].label, "1");

  const ChartSeries months =
      monthlyCalls({callsRow("2025-03", 2), callsRow("2026-02", 5)}, day("2026-02-10"));
  EXPECT_EQ(months.title, "Calls per month, 2024-03 to 2026-02");
  ASSERT_EQ(months.bars.size(), 24u);
  EXPECT_EQ(months.bars.front().name, "2024-03");
  EXPECT_EQ(months.bars.front().label, "Mar");
  // Twelve months after 2024-03, so this also checks that the step over the new year keeps bars
  // and names aligned.
  EXPECT_EQ(months.bars[12].name, "2025-03");
  EXPECT_EQ(months.bars[12].value, 2);
  EXPECT_EQ(months.bars.back().label, "Feb");
  EXPECT_EQ(months.bars.back().value, 5);
  EXPECT_EQ(isoText(firstDayOfMonths(day("2026-02-10"))), "2024-03-01");
  // The 31st must not leak into the result: December 2026 less 23 months is January 2025, and the
  // day is set to 1.
  EXPECT_EQ(isoText(firstDayOfMonths(day("2026-12-31"))), "2025-01-01");
}

TEST(HistoryCharts, HoursWeekdaysAndSpeedsComeFromTheRangesCounts) {
  // Only a few slots are set; the others are expected to start at 0, as the "0.0%" of speed 5
  // shows.
  DayCounts counts;
  counts.hour[7] = 12;
  counts.weekday[1] = 3;
  counts.speed[0] = 1;
  counts.speed[11] = 2;
  // First and last day are equal, so the title is expected to hold one date.
  const ReportRange range{day("2026-12-21"), day("2026-12-21")};
  const ChartSeries hours = hourlyActivity(counts, range);
  EXPECT_EQ(hours.title, "Activity by hour, 2026-12-21");
  ASSERT_EQ(hours.bars.size(), 24u);
  EXPECT_EQ(hours.bars[7].label, "07");
  EXPECT_EQ(hours.bars[7].value, 12);
  const ChartSeries weekdays = weekdayCalls(counts, range);
  ASSERT_EQ(weekdays.bars.size(), 7u);
  EXPECT_EQ(weekdays.bars[1].label, "Mon");
  EXPECT_EQ(weekdays.bars[1].value, 3);
  const ChartSeries speeds = speedShares(counts, range);
  ASSERT_EQ(speeds.bars.size(), 12u);
  EXPECT_EQ(speeds.bars[0].label, "300-1200");
  // 1 of 3 calls and 2 of 3 calls, each rounded to one decimal.
  EXPECT_EQ(speeds.bars[0].valueText, "33.3%");
  EXPECT_EQ(speeds.bars[11].valueText, "66.7%");
  EXPECT_EQ(speeds.bars[5].valueText, "0.0%");
  // No calls at all: every share 0, none divided by nothing.
  EXPECT_EQ(speedShares(DayCounts{}, range).bars[0].valueText, "0.0%");
}

}  // namespace
