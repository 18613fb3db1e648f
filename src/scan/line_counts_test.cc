#include "scan/line_counts.h"

#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "support/totals_equality.h"

namespace {

float addedOneByOne(float total, std::uint32_t count) {
  for (; count > 0; --count) total += 1;
  return total;
}

// Wherever a total stands, the ones added at once give what they give one by
// one: exactly below 2^24, rounded as single additions round beyond it.
TEST(AddOnesTest, GivesWhatAddingOneAtATimeGives) {
  const float totals[] = {0.0f,
                          -0.0f,
                          7.0f,
                          -3.0f,
                          0.5f,
                          2.75f,
                          -2.5f,
                          8388607.5f,
                          16777200.0f,
                          16777215.0f,
                          16777216.0f,
                          16777218.0f,
                          16777222.0f,
                          33554430.0f,
                          1e20f,
                          -16777216.0f,
                          -16777217.0f,
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  const std::uint32_t counts[] = {0, 1, 2, 3, 15, 16, 17, 1000};
  for (float total : totals) {
    for (std::uint32_t count : counts) {
      float batched = total;
      addOnes(batched, count);
      SCOPED_TRACE(testing::Message() << total << " + " << count << " ones");
      EXPECT_EQ(batched, addedOneByOne(total, count));
      EXPECT_EQ(std::signbit(batched), std::signbit(addedOneByOne(total, count)));
    }
  }
  float notANumber = std::numeric_limits<float>::quiet_NaN();
  addOnes(notANumber, 5);
  EXPECT_TRUE(std::isnan(notANumber));
}

TEST(AddCountsTest, AddsEachCountToItsTotalAndTally) {
  LineCounts counts;
  counts.speed[11] = 2;
  counts.weekday[0] = 3;
  counts.hour[23] = 4;
  counts.hour[kNoActivityHour] = 9;
  counts.counters[counterKindOf(&RunTotals::doors)] = 1;
  counts.counters[counterKindOf(&RunTotals::newUsers)] = 2;
  counts.counters[counterKindOf(&RunTotals::uploads)] = 3;
  counts.counters[counterKindOf(&RunTotals::downloads)] = 4;
  counts.counters[counterKindOf(&RunTotals::messages)] = 5;
  RunTotals totals;
  totals.hour[23] = 16777215.0f;
  totals.minutesLogged = 1.5f;
  NodeTallies tallies;
  tallies.speed[11] = 1.0f;
  addCounts(counts, totals, tallies);
  EXPECT_EQ(totals.speed[11], 2.0f);
  EXPECT_EQ(tallies.speed[11], 3.0f);
  EXPECT_EQ(totals.weekday[0], 3.0f);
  EXPECT_EQ(tallies.weekday[0], 3.0f);
  EXPECT_EQ(totals.hour[23], 16777216.0f);  // beyond 2^24 the ones round away
  EXPECT_EQ(tallies.hour[23], 4.0f);
  EXPECT_EQ(totals.minutesLogged, 1.5f);
  EXPECT_EQ(totals.doors, 1.0f);
  EXPECT_EQ(totals.newUsers, 2.0f);
  EXPECT_EQ(totals.uploads, 3.0f);
  EXPECT_EQ(totals.downloads, 4.0f);
  EXPECT_EQ(totals.messages, 5.0f);
  float sum = 0;
  for (float hour : totals.hour) sum += hour;
  EXPECT_EQ(sum, 16777216.0f);  // the lines of no activity count nowhere

  // The date range ends at the latest connect line's date field, when a line
  // gave one (even an empty one).
  EXPECT_EQ(totals.toDate, "");
  totals.toDate = "Mon, 01-02-95";
  addCounts(LineCounts{}, totals, tallies);
  EXPECT_EQ(totals.toDate, "Mon, 01-02-95");
  counts.hasToDate = true;
  addCounts(counts, totals, tallies);
  EXPECT_EQ(totals.toDate, "");
}

// One line's ones added directly give what gathering them and adding them at
// once gives, at totals where rounding or a zero's sign could tell them apart.
TEST(DirectCountsTest, GiveWhatGatheredCountsGive) {
  for (float start : {-0.0f, 0.0f, 16777215.0f, 16777216.0f, 1e20f}) {
    RunTotals gatheredTotals;
    NodeTallies gatheredTallies;
    gatheredTotals.speed.fill(start);
    gatheredTotals.hour.fill(start);
    gatheredTotals.doors = gatheredTotals.uploads = start;
    gatheredTallies.weekday.fill(start);
    RunTotals directTotals = gatheredTotals;
    NodeTallies directTallies = gatheredTallies;

    LineCounts gathered;
    DirectCounts direct{directTotals, directTallies};
    for (std::size_t speed : {1u, 1u, 3u, 11u}) {
      countSpeed(gathered, speed);
      countSpeed(direct, speed);
    }
    countWeekday(gathered, 6);
    countWeekday(direct, 6);
    for (std::size_t hour : {std::size_t{0}, std::size_t{23}, kNoActivityHour}) {
      countHour(gathered, hour);
      countHour(direct, hour);
    }
    const KindSet held = bitOf(counterKindOf(&RunTotals::doors)) |
                         bitOf(counterKindOf(&RunTotals::downloads)) |
                         bitOf(counterKindOf(&RunTotals::messages));
    countRunOnes(gathered, held);
    countRunOnes(direct, held);
    addCounts(gathered, gatheredTotals, gatheredTallies);

    SCOPED_TRACE(testing::Message() << "from " << start);
    // Alike to the bit, so that a zero's sign tells.
    EXPECT_EQ(directTotals, gatheredTotals);
    EXPECT_EQ(directTallies, gatheredTallies);
  }
}

}  // namespace
