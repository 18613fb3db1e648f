#include "text/rounding.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

TEST(RoundedToWhole, HalvesGoAwayFromZeroAndNothingBelowAHalfGoesUp) {
  const struct {
    double value;
    double rounded;
  } cases[] = {
      {0.0, 0.0},
      {0.49999997f, 0.0},          // the single below a half, which one C library took to 1
      {0.49999999999999994, 0.0},  // the double below a half, which adding a half takes to 1
      {0.5, 1.0},
      {1.5, 2.0},
      {2.5, 3.0},
      {99.5, 100.0},
      {-0.5, -1.0},
      {-2.4, -2.0},
      {-2.5, -3.0},
      {16777217.0, 16777217.0},
      {4503599627370497.0, 4503599627370497.0},  // 2^52 + 1: whole already
  };
  for (const auto& c : cases) EXPECT_EQ(roundedToWhole(c.value), c.rounded) << c.value;
  EXPECT_TRUE(std::signbit(roundedToWhole(-0.3)));
  EXPECT_TRUE(std::isnan(roundedToWhole(std::numeric_limits<double>::quiet_NaN())));
  // Every single from -1000 to 1000 in steps of a quarter, and those just
  // beside each, as the C library's round() of this system gives them.
  for (double step = -1000; step <= 1000; step += 0.25) {
    for (const float value :
         {static_cast<float>(step), std::nextafter(static_cast<float>(step), 0.0f),
          std::nextafter(static_cast<float>(step), 2000.0f)}) {
      EXPECT_EQ(roundedToWhole(value), std::round(static_cast<double>(value))) << value;
    }
  }
}
