#include "display/usage_graphs.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "display/line_template.h"

namespace {

// The row label sits under "Hr" of the axis line, each cell under its hour or
// weekday label, and the busy cell or the "%" of the percentage under "%".
constexpr std::string_view kPlainRow =
    "@0F@\xC3@07@###@0B@ ! ! ! ! ! ! ! ! ! ! !  !  ! ! ! ! ! ! ! ! ! ! !  ! "
    "@0F@\xC5@0C@ ! ! ! ! ! ! !  @0D@!@0F@ \xB4";
constexpr std::string_view kLabelRow =
    "@0F@\xC3@07@###@0B@ ! ! ! ! ! ! ! ! ! ! !  !  ! ! ! ! ! ! ! ! ! ! !  ! "
    "@0F@\xC5@0C@ ! ! ! ! ! ! ! @0D@##_%@0F@\xB4";

constexpr double kPercentPerRow = 10;

/// The same rows with the label as three bytes of text, for a label of 1000
/// or more, and with a percentage of three digits in the place of "##%".
std::string withTextLabel(std::string_view row) {
  std::string text(row);
  text.replace(text.find("###"), 3, "\\ \\");
  return text;
}
std::string withWidePercentage(std::string_view row) {
  std::string wide(row);
  wide.replace(wide.find("##_%"), 4, "###");
  return wide;
}

/// The largest percentage the busy column's three digits show.
constexpr float kLargestPercentShown = 999;
/// From here on the percentage rounds to three digits.
constexpr float kThreeDigitPercent = 99.5f;

/// The whole number of `unit`s nearest to `value`, halves away from zero.
long long unitsOf(double value, double unit) { return std::llround(value / unit); }

}  // namespace

std::string compactRowLabel(float label) {
  const double value = label;
  if (value < 1000) return {};
  // Two significant digits, the unit's letter where the decimal point stands
  // ("1K5") or after them ("12K"); a tenth of the next unit before it (".3M").
  constexpr const char* kUnits = "KMGT";
  double unit = 1000;
  for (int letter = 0; letter < 4; ++letter, unit *= 1000) {
    const char name = kUnits[letter];
    if (const long long tenths = unitsOf(value, unit / 10); tenths < 100) {
      return std::to_string(tenths / 10) + name + std::to_string(tenths % 10);
    }
    if (const long long whole = unitsOf(value, unit); whole < 100) {
      return std::to_string(whole) + name;
    }
    if (letter < 3) {
      if (const long long tenthsOfNext = unitsOf(value, unit * 100); tenthsOfNext < 10) {
        return "." + std::to_string(tenthsOfNext) + kUnits[letter + 1];
      }
    }
  }
  return "%%%";
}

float graphScale(std::span<const float> counts) {
  float largest = 0;
  for (float count : counts) largest = std::max(largest, count);
  if (largest <= 10) return 1;
  // The tenth is taken in double and only then held as a single, so that a
  // largest count ending in 1 (fraction 0.1) never raises the scale, while one
  // ending in 2 or more does.
  double tenth = static_cast<double>(largest) / 10;
  double whole = std::floor(tenth);
  float fraction = static_cast<float>(tenth - whole);
  return static_cast<float>(whole) + (fraction > 0.1f ? 1 : 0);
}

char graphCell(float count, float scale, int row) {
  // Compared as count against row × scale, which is exact, rather than as the
  // rounded quotient count ÷ scale against the row.
  double top = static_cast<double>(row) * scale;
  double bottom = static_cast<double>(row - 1) * scale;
  if (count >= top) return kFullBlock;
  if (count > bottom) return kHalfBlock;
  return kBlankCell;
}

char busyCell(float percentage, int row) {
  if (percentage >= kPercentPerRow * row) return kFullBlock;
  if (percentage > kPercentPerRow * (row - 1)) return kHalfBlock;
  return kBlankCell;
}

void writeUsageGraphs(std::string& out, const RunTotals& totals, float percentage) {
  float hourScale = graphScale(totals.hour);
  float weekdayScale = graphScale(totals.weekday);
  bool labelWritten = false;
  for (int row = kGraphRows; row >= 1; --row) {
    std::vector<TemplateItem> items;
    items.reserve(1 + totals.hour.size() + totals.weekday.size() + 1);
    // A label of four digits or more would widen its row: it is written in
    // three characters instead.
    const float label = static_cast<float>(row) * hourScale;
    const std::string compact = compactRowLabel(label);
    if (compact.empty()) {
      items.emplace_back(label);
    } else {
      items.emplace_back(compact);
    }
    for (float count : totals.hour) {
      items.emplace_back(std::string(1, graphCell(count, hourScale, row)));
    }
    for (float count : totals.weekday) {
      items.emplace_back(std::string(1, graphCell(count, weekdayScale, row)));
    }
    // The row above the top of the busy bar carries the percentage in place of
    // its own busy cell; row 1 has no row below it and never does.
    bool carriesLabel = !labelWritten && row > 1 && busyCell(percentage, row - 1) != kBlankCell;
    // A percentage of three digits takes the place of its "%" too.
    const bool wide = percentage >= kThreeDigitPercent;
    if (carriesLabel) {
      items.emplace_back(std::min(percentage, kLargestPercentShown));
      std::string labelRow = wide ? withWidePercentage(kLabelRow) : std::string(kLabelRow);
      applyTemplate(out, compact.empty() ? labelRow : withTextLabel(labelRow), items, true);
      labelWritten = true;
    } else {
      items.emplace_back(std::string(1, busyCell(percentage, row)));
      applyTemplate(out, compact.empty() ? std::string(kPlainRow) : withTextLabel(kPlainRow), items,
                    true);
    }
  }
}
