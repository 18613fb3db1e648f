#include "display/usage_graphs.h"

#include <algorithm>
#include <cmath>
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

}  // namespace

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
    items.emplace_back(static_cast<float>(row) * hourScale);
    for (float count : totals.hour) {
      items.emplace_back(std::string(1, graphCell(count, hourScale, row)));
    }
    for (float count : totals.weekday) {
      items.emplace_back(std::string(1, graphCell(count, weekdayScale, row)));
    }
    // The row above the top of the busy bar carries the percentage in place of
    // its own busy cell; row 1 has no row below it and never does.
    bool carriesLabel = !labelWritten && row > 1 && busyCell(percentage, row - 1) != kBlankCell;
    if (carriesLabel) {
      items.emplace_back(percentage);
      applyTemplate(out, kLabelRow, items, true);
      labelWritten = true;
    } else {
      items.emplace_back(std::string(1, busyCell(percentage, row)));
      applyTemplate(out, kPlainRow, items, true);
    }
  }
}
