#include "stats/chart_geometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();

TEST(ChartGeometry, TheScaleEndsAtARoundStepAtOrAboveTheLargestValue) {
  struct Case {
    std::int64_t largest;
    double top;
    std::size_t ticks;
  };
  // clang-format off
  const Case cases[] = {
      {0, 1, 2},        // nothing at all: still a scale from 0 to 1
      {1, 1, 2},
      {3, 3, 4},        // steps of 1, never of a fraction of a call
      {5, 5, 6},
      {6, 6, 4},        // 0 2 4 6
      {7, 8, 5},
      {11, 15, 4},      // 0 5 10 15
      {99, 100, 6},     // 0 20 ... 100
      {101, 150, 4},
      {1000000, 1000000, 6},
      {kLargest, 1e19, 6},  // steps of 2e18, beyond the 64-bit counts
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.largest);
    const ChartScale scale = scaleFor(c.largest);
    EXPECT_EQ(scale.top, c.top);
    ASSERT_EQ(scale.ticks.size(), c.ticks);
    EXPECT_EQ(scale.ticks.front(), 0);
    EXPECT_EQ(scale.ticks.back(), scale.top);
    EXPECT_GE(scale.top, static_cast<double>(c.largest));
  }
}

TEST(ChartGeometry, BarsStandOnTheBaselineInEqualSlotsWithHeightsInProportion) {
  const ChartFrame frame;  // a plot of 640 x 204 pixels from (64, 44)
  struct Case {
    std::vector<std::int64_t> values;
    std::vector<double> shares;  ///< each bar's height as a share of the plot's
  };
  // clang-format off
  const Case cases[] = {
      {{}, {}},
      {{0}, {0}},
      {{7}, {0.875}},                      // one bar: the scale tops at 8
      {{3, 0, 6}, {0.5, 0, 1}},
      {{kLargest, 1}, {kLargest / 1e19, 1 / 1e19}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.values));
    const ChartGeometry geometry = chartGeometry(c.values, frame, 10);
    EXPECT_EQ(geometry.plotWidth, 640);
    EXPECT_EQ(geometry.plotHeight, 204);
    ASSERT_EQ(geometry.bars.size(), c.values.size());
    const double slot = c.values.empty() ? 0 : 640.0 / c.values.size();
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      const BarBox& bar = geometry.bars[i];
      EXPECT_NEAR(bar.height, c.shares[i] * 204, 1e-9) << "bar " << i;
      EXPECT_DOUBLE_EQ(bar.y + bar.height, 44 + 204) << "bar " << i;
      EXPECT_DOUBLE_EQ(bar.width, slot * 0.7);
      // Centred in its slot.
      EXPECT_DOUBLE_EQ(bar.x + bar.width / 2, 64 + (i + 0.5) * slot) << "bar " << i;
    }
  }
}

TEST(ChartGeometry, TheAxisNamesEveryBarOnlyWhereTheNamesFit) {
  struct Case {
    std::size_t bars;
    double widestLabel;
    int labelEvery;
  };
  // clang-format off
  const Case cases[] = {
      {31, 14, 1},   // a day's number under each of 31 days (slots of 20.6 pixels)
      {31, 40, 3},
      {24, 22, 1},   // "Dec" under each of 24 months (26.7)
      {24, 30, 2},
      {1, 500, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bars << " bars, " << c.widestLabel);
    const std::vector<std::int64_t> values(c.bars, 1);
    EXPECT_EQ(chartGeometry(values, ChartFrame{}, c.widestLabel).labelEvery, c.labelEvery);
  }
}

TEST(ChartGeometry, ScaleLabelsAreWholeNumbersOrThreeDigitsOfAHugeOne) {
  EXPECT_EQ(scaleLabel(0), "0");
  EXPECT_EQ(scaleLabel(150), "150");
  EXPECT_EQ(scaleLabel(4e15), "4000000000000000");
  EXPECT_EQ(scaleLabel(1e19), "1e+19");
}

}  // namespace
