#include "stats/form_numbers.h"

#include <gtest/gtest.h>

#include <string>

// Shares in the tables: two decimals and the sign, never the console's
// exponent form, and rounded rather than cut.
TEST(PercentText, TwoDecimalsAndTheSign) {
  struct Case {
    double percent;
    const char* text;
  };
  const Case cases[] = {
      {5.403348e-02, "0.05 %"}, {5.403348, "5.40 %"},    {4.166667, "4.17 %"},
      {0.004, "0.00 %"},        {0, "0.00 %"},           {100, "100.00 %"},
      {399.996, "400.00 %"},    {25500.0, "25500.00 %"}, {-1.5, "-1.50 %"},
  };
  for (const Case& c : cases) EXPECT_EQ(percentText(c.percent), c.text) << c.percent;
}

// The console's figure stays what it was for JSON and CSV: seven significant
// digits, with a leading zero.
TEST(ShownText, SevenSignificantDigits) {
  EXPECT_EQ(shownText(4.1666665f), "4.166667");
  EXPECT_EQ(shownText(100.0f), "100");
  EXPECT_DOUBLE_EQ(shownValue(4.1666665f), 4.166667);
}
