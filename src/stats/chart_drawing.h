#pragma once

#include <string>

#include "stats/chart_geometry.h"
#include "stats/history_charts.h"

/// A chart of the history drawn by cairo: one drawing, put on an SVG surface
/// for the web page and on an image surface for a PNG picture, so that both
/// show the same chart.

/// The frame of a PNG picture, which carries its own title, the time it was
/// made and the unit of its axis above the plot.
inline constexpr ChartFrame kChartFrame{720, 300, 64, 16, 60, 52};

/// The frame of a chart on the web page, whose heading is the page's, and
/// the size of its text: the frame about as wide as a phone, so that its
/// text stays at least 12 CSS pixels high when the picture is scaled down to
/// the width of a phone of 360 pixels, or of 390 with a scroll bar.
inline constexpr ChartFrame kPageChartFrame{360, 240, 52, 8, 24, 50};
inline constexpr double kPageChartTextSize = 13;

/// What a picture shows of where it comes from: the board's name (UTF-8)
/// before the chart's title, and when it was made ("2026-12-23 10:00:00").
struct PictureCaption {
  std::string bbsName;
  std::string madeAt;
};

/// The chart for the page as one SVG document in kPageChartFrame (its size
/// in CSS pixels, its viewBox the same), without a title. Throws `StatsError`
/// when cairo cannot draw it.
std::string chartSvg(const ChartSeries& series);

/// The chart as a PNG picture of kChartFrame's size, with the caption above
/// it. Throws `StatsError` when cairo cannot draw it.
std::string chartPng(const ChartSeries& series, const PictureCaption& caption);

/// The colours of the charts: the bars in a blue that keeps its contrast on
/// white (5.1:1) and that readers of every common colour vision tell from
/// the grey of the grid; the text nearly black.
inline constexpr unsigned kBarColour = 0x0072B2;
inline constexpr unsigned kTextColour = 0x1A1A1A;
inline constexpr unsigned kGridColour = 0xCCCCCC;
inline constexpr unsigned kBackgroundColour = 0xFFFFFF;
