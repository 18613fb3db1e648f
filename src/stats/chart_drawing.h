#pragma once

#include <string>

#include "stats/chart_geometry.h"
#include "stats/history_charts.h"

/// A chart of the history drawn by cairo: one drawing, put on an SVG surface
/// for the web page and on an image surface for a PNG picture, so that both
/// show the same chart.

/// The frame every chart is drawn in.
inline constexpr ChartFrame kChartFrame{};

/// The chart as one SVG document (its size in CSS pixels). Throws
/// `StatsError` when cairo cannot draw it.
std::string chartSvg(const ChartSeries& series);

/// The chart as a PNG picture of kChartFrame's size. Throws `StatsError`
/// when cairo cannot draw it.
std::string chartPng(const ChartSeries& series);

/// The colours of the charts: the bars in a blue that keeps its contrast on
/// white (5.1:1) and that readers of every common colour vision tell from
/// the grey of the grid; the text nearly black.
inline constexpr unsigned kBarColour = 0x0072B2;
inline constexpr unsigned kTextColour = 0x1A1A1A;
inline constexpr unsigned kGridColour = 0xCCCCCC;
inline constexpr unsigned kBackgroundColour = 0xFFFFFF;
