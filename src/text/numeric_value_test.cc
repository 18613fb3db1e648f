/*
 * Checks how texts are read as numbers: where reading stops, what is skipped, and how range and
 * rounding are handled.
 */
#include "text/numeric_value.h"

#include <cmath>

#include <gtest/gtest.h>

TEST(NumericValue, ReadsTheNumberAtTheStartOfATextSkippingBlanksWithinIt) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},        {"X", 0},       {"  12  ", 12},   {"\t\n7", 7}, {"2 5", 25},    {"1\r2", 12},
      {"3.9", 3.9},   {"-0.5", -0.5}, {"+4", 4},        {"- 4", -4},  {".5", 0.5},    {"1E2", 100},
      {"1e2", 100},   {"1D2", 100},   {"2.5E-1", 0.25}, {"1E", 1},    {"1E+", 1},     {"12ABC", 12},
      {"1.2.3", 1.2}, {"&H1F", 31},   {"&hff", 255},    {"&O17", 15}, {"&", 0},       {"--3", 0},
      {"3 .5", 3.5},  {"%", 0},       {"/RB", 0},       {"03", 3},    {"1 E 2", 100}, {"\r5", 0},
  };
  // "1E" gives 1 because an exponent mark without digits is dropped; "\r5" gives 0 although "1\r2"
  // gives 12, as a carriage return is skipped only once the number has begun.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(numericValue(c.text), c.value);
  }
}

TEST(NumericValue, AValueBeyondADoubleIsInfinite) {
  EXPECT_TRUE(std::isinf(numericValue("1E999")));
}

// 2.5 and 3.5 together tell halves-to-even from rounding up or truncating.
TEST(NumericValue, FieldValuesRoundHalvesToEven) {
  EXPECT_EQ(fieldValue("2.5"), 2);
  EXPECT_EQ(fieldValue("3.5"), 4);
  EXPECT_EQ(fieldValue(" 07"), 7);
  EXPECT_EQ(fieldValue("-0"), 0);
}
