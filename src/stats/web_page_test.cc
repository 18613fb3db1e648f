/*
 * Checks the page and the inlined picture by comparing text. Small builders make a board without
 * history, two chart series and a history, and each test puts together the page it needs from
 * them. The numbers are chosen so that the expected text can be worked out by hand. Charts are
 * really drawn by webPage(), so these tests also cover what chartSvg() returns once it is inlined.
 */
#include "stats/web_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds one of each thing that inlineSvg() changes: the declaration, both namespaces, ids, an
// xlink:href and a url() reference.
constexpr std::string_view kCairoSvg =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "width=\"720px\" height=\"300px\" viewBox=\"0 0 720 300\" version=\"1.1\">\n"
    "<defs><symbol overflow=\"visible\" id=\"glyph0-1\"><path d=\"M 1 1 \"/></symbol>"
    "<clipPath id=\"clip1\"><rect width=\"1\" height=\"1\"/></clipPath></defs>\n"
    "<g clip-path=\"url(#clip1)\"><use xlink:href=\"#glyph0-1\" x=\"1\" y=\"2\"/></g>\n"
    "</svg>\n";

TEST(WebPage, AnInlinedPictureHasIdsOfItsOwnAndNoUrl) {
  // The ampersand shows that the label is escaped for its attribute. Comparing the whole result
  // also shows that the rest of the picture is left alone.
  const std::string svg = inlineSvg(kCairoSvg, "days-", "Calls & more");
  EXPECT_EQ(svg,
            "<svg role=\"img\" aria-label=\"Calls &amp; more\" width=\"720px\" height=\"300px\" "
            "viewBox=\"0 0 720 300\" version=\"1.1\">\n"
            "<defs><symbol overflow=\"visible\" id=\"days-glyph0-1\"><path d=\"M 1 1 \"/></symbol>"
            "<clipPath id=\"days-clip1\"><rect width=\"1\" height=\"1\"/></clipPath></defs>\n"
            "<g clip-path=\"url(#days-clip1)\"><use xlink:href=\"#days-glyph0-1\" x=\"1\" "
            "y=\"2\"/></g>\n"
            "</svg>\n");
}

// Sets neither node nor history, so as it stands it is the page of a whole board that has no
// history yet.
WebPage boardPage() {
  WebPage made;
  // The space ends the hex escape; a hex digit right after 82 would be read as part of it.
  made.bbsName = "Caf\x82 <BBS>";  // code page 437: an e with an acute accent
  made.madeAt = "2026-12-23 10:00:00";
  // Two neighbouring cells of the same attribute, 1F, which the tests expect as "TO" in a single
  // span of class c1F.
  made.displayFile = screenOfRows({{{'T', 0x1F}, {'O', 0x1F}}});
  // Seven different numbers, so that a count put in another's row shows: Calls has to read 5 and
  // Minutes 11.
  made.totals = {"2026-12-01 09:00:00", 5, 6, 7, 8, 9, 10, 11};
  return made;
}

// 3 of 4 calls are 75.0%. The share title is set, so the table gets its third column, and the key
// is not one of those listed backwards.
ChartSeries speeds() {
  ChartSeries series{"speeds", "Share of calls by speed", "Speed (bps)", "Calls", {}, "Share"};
  series.bars = {{"2400", "2400", 3, "75.0%", ""}, {"9600", "9600", 1, "25.0%", ""}};
  return series;
}

// The bars stand oldest first and the share title is empty, so the table has to turn the order
// round and show two columns. The day with 0 calls must keep its row.
ChartSeries days() {
  ChartSeries series{"days", "Calls per day, 2026-12-21 to 2026-12-23", "Day", "Calls", {}, ""};
  series.bars = {{"21", "2026-12-21", 4, "4", "Dec 2026"},
                 {"22", "2026-12-22", 2, "2", ""},
                 {"23", "2026-12-23", 0, "0", ""}};
  return series;
}

/// How often `part` stands in `text`.
std::size_t timesIn(const std::string& text, std::string_view part) {
  std::size_t times = 0;
  // Moves on by one character, so matches that overlap count too: "aa" stands twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++times;
  }
  return times;
}

// All calls go into one speed slot, which callsOf() has to count. Minutes are three times the
// calls, so 4 calls give 12, a number that differs from the other columns.
PeriodRow dayRow(std::string day, std::int64_t calls, std::int64_t messages) {
  PeriodRow row{std::move(day), {}, 1};
  row.counts.speed[0] = calls;
  row.counts.messages = messages;
  row.counts.minutesLogged = 3 * calls;
  return row;
}

// One figure falls (0 after 2 gives -2) and one rises (6 after 0 gives +6). The events are one of
// each kind that eventText() words, with and without a detail, so empty brackets would show.
PageHistory history() {
  PageHistory made;
  made.headline.figures = {
      {"Today", "2026-12-23", 0, 2, "yesterday"},
      {"This month", "2026-12-01 to 2026-12-23", 6, 0, "2026-11-01 to 2026-11-23"}};
  made.headline.best = BestDay{"2026-12-21", 4};
  made.charts = {days(), speeds()};
  made.busiestDays = {dayRow("2026-12-21", 4, 1), dayRow("2026-12-22", 2, 0)};
  made.latestEvents = {
      {EventKind::kRun, "2026-12-23 09:00:00", "2026-12-23 09:00:01", "scan", {}, {{1, 100, 7}}},
      {EventKind::kReset, "2026-12-22 09:00:00", "", "/RB", {}, {}},
      {EventKind::kReplacedLog, "2026-12-22 08:00:00", "", "", 2, {}},
      {EventKind::kBegunAnew, "2026-12-21 08:00:00", "", "", {}, {}}};
  return made;
}

TEST(WebPage, ThePageHoldsEachPartInItsOrder) {
  WebPage made = boardPage();
  made.history = history();
  const std::string page = webPage(made);
  // In the order a reader meets them.
  const char* parts[] = {
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
      "<title>Caf\xC3\xA9 &lt;BBS&gt; statistics</title>",
      "<h1>Caf\xC3\xA9 &lt;BBS&gt; statistics</h1>",
      "<p class=\"made\">Made on 2026-12-23 10:00:00",
      "<span class=\"what\">Today</span> <span class=\"figure\">0 calls</span> <span "
      "class=\"change\">-2 against yesterday</span>",
      "<span class=\"figure\">6 calls</span> <span class=\"change\">+6 against 2026-11-01 to "
      "2026-11-23</span>",
      "<span class=\"what\">Best day</span> <span class=\"figure\">4 calls</span> <span "
      "class=\"change\">on 2026-12-21</span>",
      "<h2>Calls per day, 2026-12-21 to 2026-12-23</h2>",
      // The latest day first.
      "<tr><td>2026-12-23</td><td>0</td></tr>\n<tr><td>2026-12-22</td><td>2</td></tr>\n"
      "<tr><td>2026-12-21</td><td>4</td></tr>",
      "<svg role=\"img\" aria-label=\"Share of calls by speed\"",
      "<tr><td>2400</td><td>3</td><td>75.0%</td></tr>\n<tr><td>9600</td>",
      "<h2>The 10 busiest days</h2>",
      "<tr><td>2026-12-21</td><td>4</td><td>1</td><td>12</td></tr>\n"
      "<tr><td>2026-12-22</td><td>2</td><td>0</td><td>6</td></tr>",
      "<h2>The latest events</h2>",
      "<tr><td>2026-12-23 09:00:00</td><td>run (scan), 7 log lines read</td></tr>\n"
      "<tr><td>2026-12-22 09:00:00</td><td>statistics reset (/RB)</td></tr>\n"
      "<tr><td>2026-12-22 08:00:00</td><td>log of node 2 found replaced</td></tr>\n"
      "<tr><td>2026-12-21 08:00:00</td><td>history begun</td></tr>",
      "<h2>Totals since 2026-12-01 09:00:00</h2>",
      "<tr><th scope=\"row\">Calls</th><td>5</td></tr>",
      "<tr><th scope=\"row\">Minutes</th><td>11</td></tr>",
      "<span class=\"c1F\">TO</span>",
  };
  std::size_t from = 0;
  for (const char* part : parts) {
    const std::size_t at = page.find(part, from);
    EXPECT_NE(at, std::string::npos) << part;
    // The next search starts at this match, which is what checks the order. After a miss `from`
    // stays where it was, so the later parts are still looked for and one missing part does not
    // fail them all.
    if (at != std::string::npos) from = at;
  }
  // Nothing from elsewhere: no address, no script, no font to fetch; no
  // scroll box; no log positions.
  for (const char* absent :
       {"http", "<script", "@font-face", "<?xml", "max-height", "overflow-y", "Read position"}) {
    // The charts' SVG is in this page too, so a namespace or an XML declaration left in one of
    // them fails here.
    EXPECT_EQ(page.find(absent), std::string::npos) << absent;
  }
  EXPECT_NE(page.find("@media (prefers-color-scheme:dark)"), std::string::npos);
}

TEST(WebPage, EachChartsTitleShowsOnceAsItsHeading) {
  WebPage made = boardPage();
  made.history = history();
  const std::string page = webPage(made);
  for (const ChartSeries& series : made.history->charts) {
    // The brackets limit the count to text between tags: the picture's aria-label holds the title
    // as well, but in quotes.
    EXPECT_EQ(timesIn(page, ">" + series.title + "<"), 1u) << series.title;
  }
}

TEST(WebPage, APageOfOneNodeSaysSoInItsTitleHeadingAndLists) {
  WebPage made = boardPage();
  // The node is only set as a number here; the history is the same as the board's, since webPage()
  // filters nothing.
  made.node = 2;
  made.history = history();
  const std::string page = webPage(made);
  for (const char* part :
       {"<title>Caf\xC3\xA9 &lt;BBS&gt; statistics, Node 2</title>",
        "<h1>Caf\xC3\xA9 &lt;BBS&gt; statistics, Node 2</h1>",
        "<h2>The 10 busiest days, Node 2</h2>", "<h2>The latest events, Node 2</h2>"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
}

TEST(WebPage, ABoardWithoutAHistorySaysSoAndShowsTheScreenAndTotals) {
  const std::string page = webPage(boardPage());
  for (const char* part : {"<h2>No history yet</h2>", "<h2>Totals since 2026-12-01 09:00:00</h2>",
                           "<span class=\"c1F\">TO</span>"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  // These are words that kStyle, which is on every page, does not hold: it names svg without the
  // opening bracket. Class names such as cards or events would be found there.
  for (const char* absent : {"<svg", "busiest", "Best day"}) {
    EXPECT_EQ(page.find(absent), std::string::npos) << absent;
  }
}

}  // namespace
