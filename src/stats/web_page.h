#pragma once

#include <string>
#include <vector>

#include "screen/screen.h"
#include "stats/history_charts.h"

/// The board's statistics as one web page that needs nothing but itself: no
/// outside file, font or script, so that it reads offline and from file://.

struct WebPage {
  std::string bbsName;  ///< code page 437, as TALLIX.CFG names the board
  std::string madeOn;   ///< the day the page was made, "2026-12-23"
  Screen displayFile;   ///< the display file as callers see it
  std::string totals;   ///< the state file's totals, as tallix-stats' table shows them
  std::vector<ChartSeries> charts;
};

/// The page: the display file as tallix-view's HTML draws it, the totals,
/// and each chart as inline SVG with the list of its figures beside it.
/// Throws `StatsError` when a chart cannot be drawn.
std::string webPage(const WebPage& page);

/// An SVG document of cairo's put inside a page: the XML declaration and the
/// namespaces (implied in HTML) left out, every id (and every reference to one) given `prefix` in
/// front, so that the ids of several pictures on one page do not meet, and the picture named
/// `label` for a screen reader.
std::string inlineSvg(std::string_view svg, std::string_view prefix, std::string_view label);
