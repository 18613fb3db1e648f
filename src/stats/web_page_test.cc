#include "stats/web_page.h"

#include <gtest/gtest.h>

namespace {

constexpr std::string_view kCairoSvg =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "width=\"720px\" height=\"300px\" viewBox=\"0 0 720 300\" version=\"1.1\">\n"
    "<defs><symbol overflow=\"visible\" id=\"glyph0-1\"><path d=\"M 1 1 \"/></symbol>"
    "<clipPath id=\"clip1\"><rect width=\"1\" height=\"1\"/></clipPath></defs>\n"
    "<g clip-path=\"url(#clip1)\"><use xlink:href=\"#glyph0-1\" x=\"1\" y=\"2\"/></g>\n"
    "</svg>\n";

TEST(WebPage, AnInlinedPictureHasIdsOfItsOwnAndNoUrl) {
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

TEST(WebPage, ThePageHoldsTheScreenTheTotalsAndEachChartWithItsFigures) {
  WebPage made;
  made.bbsName = "Caf\x82 <BBS>";  // code page 437: an e with an acute accent
  made.madeOn = "2026-12-23";
  made.displayFile = screenOfRows({{{'T', 0x1F}, {'O', 0x1F}}});
  made.totals = "TOTAL CALLS 5\n";
  ChartSeries series{"speeds", "Share of calls by speed", "Speed (bps)", "Calls", {}, "Share"};
  series.bars = {{"2400", "2400", 3, "75.0%", ""}, {"9600", "9600", 1, "25.0%", ""}};
  made.charts = {series};
  const std::string page = webPage(made);
  for (const char* part : {
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
           "<title>Caf\xC3\xA9 &lt;BBS&gt; statistics</title>",
           "<span class=\"c1F\">TO</span>",
           "TOTAL CALLS 5",
           "<figure data-chart=\"speeds\">",
           "<svg role=\"img\" aria-label=\"Share of calls by speed\"",
           "<tr><td>2400</td><td>3</td><td>75.0%</td></tr>",
           "<th scope=\"col\">Share</th>",
       }) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  // Nothing from elsewhere: no address, no script, no font to fetch.
  for (const char* absent : {"http", "<script", "@font-face", "<?xml"}) {
    EXPECT_EQ(page.find(absent), std::string::npos) << absent;
  }
}

}  // namespace
