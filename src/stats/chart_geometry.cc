#include "stats/chart_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

/// At most this many steps up the value axis: more lines would crowd a
/// chart 300 pixels high.
constexpr int kMostSteps = 5;

/// The space between two axis names, in pixels.
constexpr double kLabelGap = 4;

/// The share of a bar's slot that the bar fills; the rest parts the bars.
constexpr double kBarShare = 0.7;

}  // namespace

ChartScale scaleFor(std::int64_t largest) {
  const double value = std::max<double>(1, static_cast<double>(largest));
  // The smallest round step, of whole counts, that reaches the value in at
  // most kMostSteps steps; the search starts a power of ten below it (powers
  // of ten are exact in a double up to 10^22).
  auto steps = [&](double step) { return std::ceil(value / step); };
  double step = 1;
  const double exponent = std::max(0.0, std::floor(std::log10(value / kMostSteps)));
  for (double power = std::pow(10.0, exponent);; power *= 10) {
    const double multiples[] = {1, 2, 5};
    const auto fits = std::ranges::find_if(
        multiples, [&](double multiple) { return steps(multiple * power) <= kMostSteps; });
    if (fits != std::end(multiples)) {
      step = *fits * power;
      break;
    }
  }
  ChartScale scale;
  const int count = static_cast<int>(steps(step));
  scale.top = count * step;
  for (int i = 0; i <= count; ++i) scale.ticks.push_back(i * step);
  return scale;
}

ChartGeometry chartGeometry(const std::vector<std::int64_t>& values, const ChartFrame& frame,
                            double widestLabel) {
  ChartGeometry geometry;
  const std::int64_t largest = values.empty() ? 0 : std::ranges::max(values);
  geometry.scale = scaleFor(largest);
  geometry.plotLeft = frame.left;
  geometry.plotTop = frame.top;
  geometry.plotWidth = frame.width - frame.left - frame.right;
  geometry.plotHeight = frame.height - frame.top - frame.bottom;
  if (values.empty()) return geometry;

  const double slot = geometry.plotWidth / static_cast<double>(values.size());
  const double bottom = geometry.plotTop + geometry.plotHeight;
  for (std::size_t i = 0; i < values.size(); ++i) {
    BarBox bar;
    bar.width = slot * kBarShare;
    bar.x = geometry.plotLeft + static_cast<double>(i) * slot + (slot - bar.width) / 2;
    bar.height = geometry.plotHeight * static_cast<double>(std::max<std::int64_t>(0, values[i])) /
                 geometry.scale.top;
    bar.y = bottom - bar.height;
    geometry.bars.push_back(bar);
  }
  geometry.labelEvery = std::max(1, static_cast<int>(std::ceil((widestLabel + kLabelGap) / slot)));
  return geometry;
}

std::string scaleLabel(double value) {
  // Doubles hold whole numbers exactly up to 2^53.
  if (value < 9007199254740992.0) return std::to_string(std::llround(value));
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}
