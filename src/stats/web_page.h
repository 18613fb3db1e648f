#pragma once

#include <optional>
#include <string>
#include <vector>

#include "history/history_queries.h"
#include "screen/screen.h"
#include "stats/dashboard_figures.h"
#include "stats/history_charts.h"

/// The board's statistics as one web page that needs nothing but itself: no
/// outside file, font or script, so that it reads offline and from file://.

/// What TALLIX.DAT has counted since the statistics last began: at a reset,
/// or at the first run.
struct PageTotals {
  std::string since;  ///< "2026-12-01 09:00:00", or the header's text as stored
  long long calls = 0;
  long long messages = 0;
  long long uploads = 0;
  long long downloads = 0;
  long long doors = 0;
  long long newUsers = 0;
  long long minutes = 0;
};

/// The history's part of the page; none for a board that has no TALLIX.DB
/// yet.
struct PageHistory {
  Headline headline;
  std::vector<ChartSeries> charts;
  /// The busiest days, busiest first.
  std::vector<PeriodRow> busiestDays;
  /// The latest events, the newest first.
  std::vector<HistoryEvent> latestEvents;
};

struct WebPage {
  std::string bbsName;      ///< code page 437, as TALLIX.CFG names the board
  std::string madeAt;       ///< when the page was made: "2026-12-23 10:00:00 UTC"
  std::optional<int> node;  ///< the node of a page of one node
  Screen displayFile;       ///< the display file as callers see it
  PageTotals totals;
  std::optional<PageHistory> history;
};

/// How many busiest days and latest events the page lists.
inline constexpr int kPageBusiestDays = 10;
inline constexpr int kPageLatestEvents = 10;

/// The page: the headline figures, each chart as inline SVG with its figures
/// (the latest first) beside it, the busiest days, the latest events, the
/// totals and the display file as tallix-view's HTML draws it. Throws
/// `StatsError` when a chart cannot be drawn.
std::string webPage(const WebPage& page);

/// An SVG document of cairo's put inside a page: the XML declaration and the
/// namespaces (implied in HTML) left out, every id (and every reference to one) given `prefix` in
/// front, so that the ids of several pictures on one page do not meet, and the picture named
/// `label` for a screen reader.
std::string inlineSvg(std::string_view svg, std::string_view prefix, std::string_view label);
