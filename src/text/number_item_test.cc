/*
 * Pins the exact text of number items, blanks included, for floats around the switch between fixed
 * and exponential form, for rounding ties and for integers.
 */
#include "text/number_item.h"

#include <gtest/gtest.h>

TEST(NumberItem, WritesSevenSignificantDigitsInFixedOrExponentialForm) {
  struct Case {
    float value;
    const char* item;
  } cases[] = {
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {3, " 3 "},
      {-2, "-2 "},
      {0.5f, " .5 "},
      {-0.25f, "-.25 "},
      {45.333333f, " 45.33333 "},
      {2.3148148f, " 2.314815 "},
      {12345678, " 1.234568E+07 "},
      {1234567, " 1234567 "},
      {1000000, " 1000000 "},
      {10000000, " 1E+07 "},
      {1.5e-7f, " 1.5E-07 "},
      {1e-7f, " .0000001 "},
      {0.001f, " .001 "},
      {100, " 100 "},
      {250, " 250 "},
      {99.99999f, " 99.99999 "},
      {9999999.5f, " 1E+07 "},
      {1.0e20f, " 1E+20 "},
      {123.456f, " 123.456 "},
      {3.4028235e38f, " 3.402823E+38 "},
  };
  // 9999999.5 rounds up to an eighth digit and so turns exponential, while 1234567 just fits the
  // fixed form.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(numberItem(c.value), c.item);
  }
}

TEST(NumberItem, RoundsHalvesAwayFromZeroAtTheSeventhDigit) {
  // 1234566.5 is exact in single precision: a tie between 1234566 and 1234567.
  EXPECT_EQ(numberItem(1234566.5f), " 1234567 ");
  // The magnitude is rounded and the sign put before it, so a negative tie moves down, away from
  // zero.
  EXPECT_EQ(numberItem(-1234566.5f), "-1234567 ");
}

// The last check takes numberText, which leaves off the trailing blank.
TEST(NumberItem, IntegersArePlainDigits) {
  EXPECT_EQ(numberItem(0), " 0 ");
  EXPECT_EQ(numberItem(62), " 62 ");
  EXPECT_EQ(numberItem(-5), "-5 ");
  EXPECT_EQ(numberItem(4017), " 4017 ");
  EXPECT_EQ(numberText(2.5f), " 2.5");
}
