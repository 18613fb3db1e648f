/*
 * Tests the graphs from the inside out: first the scale and the cells of a single bar, then the
 * complete rows, then the short row labels. The row tests go through graphRows, which splits the
 * output of writeUsageGraphs at its line ends. Rows come top first, so index 0 is row 10 and row r
 * is at index 10 - r; the expected lists and strings follow the same order.
 */
#include "display/usage_graphs.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/screen_columns.h"

namespace {

// Returns the lines without their CR LF. Text after the last CR LF is not returned but fails the
// check, so a row that lacks its line end is noticed.
std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "bytes after the last line end";
  return lines;
}

std::vector<std::string> graphRows(const RunTotals& totals, float percentage) {
  std::string out;
  writeUsageGraphs(out, totals, percentage);
  return linesOf(out);
}

// The other counts are 3, so the first case really has a largest count of 3 and still gives the
// minimum scale of 1. For 102 a tenth is 10.2, and the fraction above 0.1 raises the scale to 11;
// 101 stays at 10.
TEST(GraphScale, OneRowStandsForATenthOfTheLargestCountRoundedUpFromTwoTenths) {
  const struct {
    float largest;
    float scale;
  } cases[] = {{0, 1},  {10, 1}, {11, 1},   {12, 2},   {20, 2},   {21, 2},
               {22, 3}, {25, 3}, {100, 10}, {101, 10}, {102, 11}, {10000, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.largest);
    std::vector<float> counts(24, 3);
    counts[17] = c.largest;
    EXPECT_EQ(graphScale(counts), c.scale);
  }
  // The search for the largest count starts at 0, so negative counts alone also give 1.
  EXPECT_EQ(graphScale(std::vector<float>(7, -40)), 1);
}

// Guards the rounding in graphScale: for a count ending in 1 the fraction, once narrowed to single
// precision, must equal 0.1f and not exceed it. Taking the tenth in single precision could break
// this for some counts. ASSERT stops at the first wrong count.
TEST(GraphScale, ForWholeCountsALastDigitOfTwoOrMoreRaisesTheScale) {
  for (int largest = 11; largest <= 70000; ++largest) {
    float expected = static_cast<float>(largest / 10 + (largest % 10 >= 2 ? 1 : 0));
    const float counts[] = {static_cast<float>(largest)};
    ASSERT_EQ(graphScale(counts), expected) << largest;
  }
}

/// A column's cells from row 10 down to row 1: '#' full, '_' half, ' ' blank.
std::string column(float count, float scale) {
  std::string cells;
  for (int row = kGraphRows; row >= 1; --row) {
    char cell = graphCell(count, scale, row);
    // A byte that is none of the three cells becomes '?', which no expected string contains.
    cells += cell == kFullBlock ? '#' : cell == kHalfBlock ? '_' : cell == kBlankCell ? ' ' : '?';
  }
  return cells;
}

// Row r covers the counts from (r - 1) × scale to r × scale. For 25 at scale 3, row 8 is full
// because it ends at 24, row 9 is half because 25 lies above 24, and row 10 starts at 27 and stays
// blank.
TEST(GraphCell, FullUpToTheCountAndHalfInTheRowItEndsIn) {
  const struct {
    float count;
    float scale;
    std::string cells;  // rows 10 to 1
  } cases[] =
      {
          {0, 1, "          "},  {1, 1, "         #"},  {11, 1, "##########"},
          {21, 2, "##########"}, {25, 3, " _########"}, {1, 3, "         _"},
          {6, 3, "        ##"},  // exactly two rows: nothing above them
          {7, 3, "       _##"},  {-4, 1, "          "},
      };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " at scale " << c.scale);
    EXPECT_EQ(column(c.count, c.scale), c.cells);
  }
}

// At 45.3 percent row 5 is half filled, so row 6 is the first row from the top with a filled cell
// below it and carries the label. At 0.3 the label is 0% in row 2; at 0 or less there is no bar
// and no label.
TEST(UsageGraphs, ThePercentageStandsJustAboveTheBusyBar) {
  const struct {
    float percentage;
    /// Each row's end from "@0D@" on, rows 10 to 1.
    std::vector<std::string> tails;
  } cases[] = {
      {0, {" ", " ", " ", " ", " ", " ", " ", " ", " ", " "}},
      {-20, {" ", " ", " ", " ", " ", " ", " ", " ", " ", " "}},
      {0.3f, {" ", " ", " ", " ", " ", " ", " ", " ", " 0%", "\xDC"}},
      {40, {" ", " ", " ", " ", " ", "40%", "\xDB", "\xDB", "\xDB", "\xDB"}},
      {45.3f, {" ", " ", " ", " ", "45%", "\xDC", "\xDB", "\xDB", "\xDB", "\xDB"}},
      // From 90 up the percentage takes the place of row 10's cell.
      {95, {"95%", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB"}},
      {99.4f, {"99%", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB"}},
      // From 99.5 on, three digits in the place of "##%": the row keeps its width.
      {99.5f, {"100", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB"}},
      {100, {"100", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB"}},
      {250, {"250", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB"}},
      {1200, {"999", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB", "\xDB"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percentage);
    std::vector<std::string> rows = graphRows(RunTotals{}, c.percentage);
    ASSERT_EQ(rows.size(), 10u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "row " << 10 - i);
      const std::string& tail = c.tails[i];
      bool isLabel = tail.size() > 1;
      // A label takes three columns, using up the blank on each side of the one-byte cell, so only
      // a plain row has a blank before the box edge.
      std::string expected = "@0D@" + tail + (isLabel ? "@0F@\xB4" : "@0F@ \xB4");
      // Keeps the unsigned subtraction in the next line from wrapping when a row is too short.
      ASSERT_GE(rows[i].size(), expected.size());
      EXPECT_EQ(rows[i].substr(rows[i].size() - expected.size()), expected);
      EXPECT_EQ(screenColumns(rows[i]), 76u);
    }
  }
}

TEST(UsageGraphs, EachCellStandsInItsColumn) {
  RunTotals totals;
  totals.hour[0] = 25;   // hour 00: scale 3, half in row 9
  totals.hour[12] = 24;  // noon: full in row 8 only
  totals.hour[23] = 2;
  totals.weekday[0] = 1;  // Sunday
  totals.weekday[6] = 9;  // Saturday: scale 1, full in row 9
  std::vector<std::string> rows = graphRows(totals, 0);
  ASSERT_EQ(rows.size(), 10u);
  // Hour h's cell lies under its label in the axis line: the 1st, 3rd, ...
  // byte of the hour part, with one more blank before 11 and before noon.
  const std::string blanks = std::string(50, ' ');
  // Row 9 covers 24 to 27 at scale 3: hour 00 with 25 is half, while noon with exactly 24 does not
  // reach into it.
  EXPECT_EQ(rows[1],
            "@0F@\xC3@07@ 27@0B@ \xDC" + blanks + "@0F@\xC5@0C@             \xDB  @0D@ @0F@ \xB4");
  EXPECT_EQ(rows[2], "@0F@\xC3@07@ 24@0B@ \xDB" + blanks.substr(0, 25) + "\xDB" +
                         blanks.substr(0, 24) + "@0F@\xC5@0C@             \xDB  @0D@ @0F@ \xB4");
  // The 22 blanks after noon are two bytes each for hours 13 to 22 and two more before hour 23,
  // whose count of 2 half fills row 1.
  EXPECT_EQ(rows[9], "@0F@\xC3@07@  3@0B@ \xDB" + blanks.substr(0, 25) + "\xDB" +
                         blanks.substr(0, 22) + "\xDC " +
                         "@0F@\xC5@0C@ \xDB           \xDB  @0D@ @0F@ \xB4");
}

// A label is the row number times the hour scale, shortened from 1000 on. A largest hour of 15000
// gives a scale of 1500, so row 9 stands for 13500 and shows 14K.
TEST(UsageGraphs, RowLabelsCountInTheHourScaleInThreeCharacters) {
  const struct {
    float largestHour;
    std::vector<std::string> labels;  // rows 10 to 1
  } cases[] = {
      {0, {" 10", "  9", "  8", "  7", "  6", "  5", "  4", "  3", "  2", "  1"}},
      {25, {" 30", " 27", " 24", " 21", " 18", " 15", " 12", "  9", "  6", "  3"}},
      {10000, {"10K", "9K0", "8K0", "7K0", "6K0", "5K0", "4K0", "3K0", "2K0", "1K0"}},
      {15000, {"15K", "14K", "12K", "11K", "9K0", "7K5", "6K0", "4K5", "3K0", "1K5"}},
      {2500000, {"2M5", "2M3", "2M0", "1M8", "1M5", "1M3", "1M0", ".8M", ".5M", ".3M"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.largestHour);
    RunTotals totals;
    totals.hour[5] = c.largestHour;
    totals.weekday[3] = 5000;  // a weekday scale that the labels must not show
    std::vector<std::string> rows = graphRows(totals, 0);
    ASSERT_EQ(rows.size(), 10u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::string head = "@0F@\xC3@07@" + c.labels[i] + "@0B@";
      EXPECT_EQ(rows[i].substr(0, head.size()), head) << "row " << 10 - i;
      EXPECT_EQ(screenColumns(rows[i]), 76u);
    }
  }
}

// Rounding can push a value into the next form: 9950 would be 100 tenths of a K, so it becomes
// 10K; 99500 would be 100K, so it becomes .1M; 950000 would be ten tenths of an M, so it becomes
// 1M0.
TEST(CompactRowLabel, TwoSignificantDigitsAndTheUnitsLetter) {
  const struct {
    float label;
    const char* text;
  } cases[] = {
      {999, ""},         {1000, "1K0"},   {1500, "1K5"},   {1549, "1K5"},    {1550, "1K6"},
      {9949, "9K9"},     {9950, "10K"},   {12000, "12K"},  {99499, "99K"},   {99500, ".1M"},
      {300000, ".3M"},   {949999, ".9M"}, {950000, "1M0"}, {8400000, "8M4"}, {12000000, "12M"},
      {16777216, "17M"}, {4.2e9f, "4G2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compactRowLabel(c.label), c.text) << c.label;
  }
}

}  // namespace
