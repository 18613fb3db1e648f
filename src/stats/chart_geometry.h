#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Where a bar chart's parts stand, in pixels from the picture's top left
/// corner: plain arithmetic, so that the SVG and the PNG draw the same chart
/// and tests check it without drawing.

/// The picture's size and the margins around the plot, which hold the title,
/// the scale's labels and the bars' labels.
struct ChartFrame {
  double width = 720;
  double height = 300;
  double left = 64;
  double right = 16;
  double top = 44;
  double bottom = 52;
};

/// The value axis: from 0 to `top` in equal steps of a round size (1, 2 or
/// 5 times a power of ten), at most five of them; `top` at least the largest
/// value and at least 1, so that a chart of nothing still has a scale.
struct ChartScale {
  double top = 1;
  std::vector<double> ticks;  ///< from 0 up to `top`, both included
};

ChartScale scaleFor(std::int64_t largest);

struct BarBox {
  double x = 0;
  double y = 0;  ///< the bar's top
  double width = 0;
  double height = 0;
};

struct ChartGeometry {
  ChartScale scale;
  double plotLeft = 0;
  double plotTop = 0;
  double plotWidth = 0;
  double plotHeight = 0;
  /// One box per value, left to right; a bar of 0 has no height.
  std::vector<BarBox> bars;
  /// Every how many bars the axis names one, so that the names do not run
  /// into each other (1: each bar).
  int labelEvery = 1;
};

/// The geometry of bars of `values` (each at least 0) in `frame`, whose axis
/// names are at most `widestLabel` pixels wide.
ChartGeometry chartGeometry(const std::vector<std::int64_t>& values, const ChartFrame& frame,
                            double widestLabel);

/// A value of the scale as its label shows it: whole numbers in digits, the
/// very large ones in three significant digits ("1e+19").
std::string scaleLabel(double value);
