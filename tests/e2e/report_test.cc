// tallix-stats' web page and pictures of the demo board (demo/bbs, run by
// TALLIX first, so that its history holds the demo's two days): the page as
// headless Chromium draws it, what the browser's find finds on it, the bars
// against the history's own figures, the PNG's pixels, and a report that
// cannot be written, which changes neither store.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>

#include "history/history_store.h"
#include "history/open_history.h"
#include "platform/files.h"
#include "stats/chart_drawing.h"
#include "stats/chart_geometry.h"
#include "support/chromium.h"
#include "support/demo_folder.h"
#include "support/e2e.h"
#include "support/png_image.h"

namespace {

using Json = nlohmann::json;

/// The report is made an hour after the demo's runs, on the same day.
constexpr const char* kReportClock = "2026-12-23 10:00:00";

RunResult runStats(const BbsFolder& folder, const std::vector<std::string>& arguments) {
  return runProgram(TALLIX_STATS_BINARY, folder, kReportClock, arguments);
}

/// The history's figures as tallix-stats' own query gives them.
Json historyRows(const BbsFolder& folder, const char* period) {
  const RunResult run = runStats(folder, {period, "--json"});
  EXPECT_EQ(run.status, 0) << run.errors;
  return Json::parse(run.output)["rows"];
}

/// The bars of the demo's charts, from its history: calls per day over the
/// 31 days up to the report's day, per month over 24 months, activity by hour.
std::map<std::string, std::vector<std::int64_t>> expectedBars(const BbsFolder& folder) {
  std::map<std::string, std::vector<std::int64_t>> bars;
  const Json days = historyRows(folder, "--days");
  std::vector<std::int64_t>& daily = bars["days"];
  daily.assign(31, 0);
  std::vector<std::int64_t>& hourly = bars["hours"];
  hourly.assign(24, 0);
  for (const Json& row : days) {
    // The demo's days are in December 2026: the range is 2026-11-23 to 12-23.
    const std::string date = row["date"];
    EXPECT_EQ(date.substr(0, 8), "2026-12-");
    if (!date.starts_with("2026-12-")) continue;
    daily[std::stoi(date.substr(8)) - 23 + 30] = row["calls"];
    for (std::size_t hour = 0; hour < 24; ++hour) hourly[hour] += row["hours"][hour].get<int>();
  }
  std::vector<std::int64_t>& monthly = bars["months"];
  monthly.assign(24, 0);
  for (const Json& row : historyRows(folder, "--months")) {
    const std::string month = row["month"];
    const int index = (std::stoi(month.substr(0, 4)) - 2025) * 12 + std::stoi(month.substr(5)) - 1;
    EXPECT_TRUE(index >= 0 && index < 24) << month;
    if (index < 0 || index >= 24) continue;
    monthly[static_cast<std::size_t>(index)] = row["calls"];
  }
  return bars;
}

/// What the page's own script finds, appended to the page: the browser's
/// find of "TOTAL CALLS" and of a day of the list with its figure beside it,
/// where the screen and each chart stand, and every bar's box, in CSS pixels
/// of the page (which is not scrolled).
constexpr const char* kProbe = R"(<script>
const box = (element) => {
  const r = element.getBoundingClientRect();
  return {x: r.x, y: r.y, width: r.width, height: r.height};
};
const probe = {};
probe.totalCalls = window.find('TOTAL CALLS');
window.getSelection().removeAllRanges();
probe.day = false;
while (window.find('2026-12-21')) {
  const cell = window.getSelection().anchorNode.parentElement;
  if (!cell.closest('figure')) continue;
  probe.day = true;
  probe.dayFigure = cell.closest('tr').cells[1].textContent;
  break;
}
probe.screen = box(document.querySelector('pre.screen'));
probe.charts = {};
for (const figure of document.querySelectorAll('figure')) {
  const svg = figure.querySelector('svg');
  const bars = [];
  for (const path of svg.querySelectorAll('path')) {
    if (getComputedStyle(path).fill === 'rgb(0, 114, 178)') bars.push(box(path));
  }
  bars.sort((a, b) => a.x - b.x);
  probe.charts[figure.dataset.chart] = {svg: box(svg), bars: bars};
}
const out = document.createElement('output');
out.id = 'probe';
out.textContent = JSON.stringify(probe);
document.body.appendChild(out);
</script>
)";

/// The window both of Chromium's runs draw the page in: as wide as a desktop
/// browser's, as tall as the whole page (the callers' screen is at its end).
const std::string kWindow = "--window-size=1200,7000";

Json probeOf(const TempFolder& folder, const std::string& page) {
  const std::size_t bodyEnd = page.rfind("</body>");
  if (bodyEnd == std::string::npos) return {};
  folder.write("probe.html", page.substr(0, bodyEnd) + kProbe + page.substr(bodyEnd));
  const RunResult dom = runChromium(folder, "probe.html", {kWindow, "--dump-dom"});
  EXPECT_EQ(dom.status, 0) << dom.errors;
  const std::string open = "<output id=\"probe\">";
  const std::size_t at = dom.output.find(open);
  if (at == std::string::npos) {
    ADD_FAILURE() << dom.output;
    return {};
  }
  const std::size_t end = dom.output.find("</output>", at);
  return Json::parse(dom.output.substr(at + open.size(), end - at - open.size()));
}

int pixelsOf(const PngImage& image, int left, int top, int width, int height,
             std::uint32_t colour) {
  int count = 0;
  for (int y = std::max(0, top); y < std::min(image.height, top + height); ++y) {
    for (int x = std::max(0, left); x < std::min(image.width, left + width); ++x) {
      count += image.at(x, y) == colour;
    }
  }
  return count;
}

TEST(Report, TheDemosPageInABrowserShowsTheScreenAndEachChartWithTheHistorysFigures) {
  if (!std::filesystem::exists(kChromium)) GTEST_SKIP() << "chromium is not installed";
  DemoFolder folder;
  const RunResult made = runStats(folder, {"--html", "-o", "report.html"});
  ASSERT_EQ(made.status, 0) << made.errors;
  EXPECT_EQ(made.output, "");
  const std::string page = folder.read("report.html");
  EXPECT_LT(page.size(), 1024u * 1024u);

  const Json probe = probeOf(folder, page);
  ASSERT_FALSE(probe.is_null());
  EXPECT_TRUE(probe["totalCalls"].get<bool>());
  EXPECT_TRUE(probe["day"].get<bool>());
  EXPECT_EQ(probe["dayFigure"], std::to_string(expectedBars(folder)["days"][28]));

  const RunResult shot = runChromium(folder, "report.html",
                                     {kWindow, "--force-device-scale-factor=1", "--hide-scrollbars",
                                      "--screenshot=" + folder.pathOf("shot.png")});
  ASSERT_EQ(shot.status, 0) << shot.errors;
  const PngImage image = readPng(folder.pathOf("shot.png"));

  // The screen in its colours: the title row's blue, "TOTAL CALLS" in red.
  const Json& screen = probe["screen"];
  const int screenX = screen["x"], screenY = screen["y"];
  const int screenWidth = screen["width"], screenHeight = screen["height"];
  EXPECT_GT(pixelsOf(image, screenX, screenY, screenWidth, screenHeight, 0x0000AA), 2000);
  EXPECT_GT(pixelsOf(image, screenX, screenY, screenWidth, screenHeight, 0xFF5555), 40);

  for (const char* key : {"days", "months", "hours", "weekdays", "speeds"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(probe["charts"].contains(key));
    const Json& svg = probe["charts"][key]["svg"];
    EXPECT_GE(svg["width"].get<double>(), kPageChartFrame.width);
    // The chart's white ground and its bars on the screenshot.
    const int left = svg["x"], top = svg["y"], width = svg["width"], height = svg["height"];
    EXPECT_GT(pixelsOf(image, left, top, width, height, 0xFFFFFF), width * height / 2);
    EXPECT_GT(pixelsOf(image, left, top, width, height, kBarColour), 100);
  }

  // Each bar as high as the history's figure makes it: the boxes the page
  // draws against the geometry of those figures, and the bar's colour down
  // the screenshot's pixel column through its middle.
  for (const auto& [key, values] : expectedBars(folder)) {
    SCOPED_TRACE(key);
    const Json& chart = probe["charts"][key];
    const double scale = chart["svg"]["width"].get<double>() / kPageChartFrame.width;
    const ChartGeometry geometry = chartGeometry(values, kPageChartFrame, 0);
    std::vector<std::size_t> drawn;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (values[i] > 0) drawn.push_back(i);
    }
    ASSERT_EQ(chart["bars"].size(), drawn.size());
    ASSERT_FALSE(drawn.empty());
    for (std::size_t n = 0; n < drawn.size(); ++n) {
      const Json& bar = chart["bars"][n];
      const BarBox& expected = geometry.bars[drawn[n]];
      const double svgX = chart["svg"]["x"], svgY = chart["svg"]["y"];
      EXPECT_NEAR(bar["height"].get<double>(), expected.height * scale, 1) << "bar " << drawn[n];
      EXPECT_NEAR(bar["x"].get<double>(), svgX + expected.x * scale, 1) << "bar " << drawn[n];
      const int column = static_cast<int>(svgX + (expected.x + expected.width / 2) * scale);
      const int coloured = pixelsOf(image, column, static_cast<int>(svgY), 1,
                                    static_cast<int>(kPageChartFrame.height * scale), kBarColour);
      EXPECT_NEAR(coloured, expected.height * scale, 2) << "bar " << drawn[n];
    }
  }
}

TEST(Report, ThePageNeedsNothingFromElsewhereAndReadsOnAPhone) {
  DemoFolder folder;
  const RunResult made = runStats(folder, {"--html"});
  ASSERT_EQ(made.status, 0) << made.errors;
  const std::string& page = made.output;
  EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width"), std::string::npos);
  for (const char* absent :
       {"http:", "https:", "//", "<script", "<link", "@import", "@font-face", " src="}) {
    EXPECT_EQ(page.find(absent), std::string::npos) << absent;
  }
  // Every chart's figures are text of the page, beside the picture.
  EXPECT_NE(page.find("<tr><td>2026-12-21</td><td>4</td></tr>"), std::string::npos);
  EXPECT_NE(page.find("<tr><td>2026-12</td><td>6</td></tr>"), std::string::npos);
  EXPECT_NE(page.find("<tr><td>28800</td><td>1</td><td>16.7%</td></tr>"), std::string::npos);
}

/// What the page's script finds on a phone's screen: every text of the page
/// smaller than 12 CSS pixels, how much each chart is scaled from its
/// viewBox, how wide the page is, and whether the browser's find finds the
/// best day's figure of the headline. Headless Chromium's window is at
/// least 500 pixels wide: the page is drawn in a frame of a phone's width,
/// and hands what it finds to the page around it.
constexpr const char* kPhoneProbe = R"(<script>
const probe = {small: [], scales: []};
for (const element of document.querySelectorAll('body *')) {
  if (element.closest('svg')) continue;
  const text = [...element.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
  if (!text) continue;
  const size = parseFloat(getComputedStyle(element).fontSize);
  if (size < 12) probe.small.push(element.tagName + ' ' + size + ' ' + element.textContent);
}
for (const svg of document.querySelectorAll('figure svg')) {
  probe.scales.push(svg.getBoundingClientRect().width / svg.viewBox.baseVal.width);
}
probe.viewport = window.innerWidth;
probe.width = document.documentElement.scrollWidth;
probe.found = window.find('4 calls');
probe.foundIn = probe.found ? window.getSelection().anchorNode.parentElement.className : '';
parent.postMessage(JSON.stringify(probe), '*');
</script>
)";

/// The page around the phone's frame.
constexpr const char* kPhone = R"(<!DOCTYPE html>
<html><body style="margin:0">
<script>
addEventListener('message', (event) => {
  const out = document.createElement('output');
  out.id = 'probe';
  out.textContent = event.data;
  document.body.appendChild(out);
});
</script>
<iframe src="phone.html" width="390" height="844" style="border:0"></iframe>
</body></html>
)";

TEST(Report, OnAPhoneEveryTextIsAtLeastTwelvePixelsAndTheHeadlineIsFound) {
  if (!std::filesystem::exists(kChromium)) GTEST_SKIP() << "chromium is not installed";
  DemoFolder folder;
  const RunResult made = runStats(folder, {"--html"});
  ASSERT_EQ(made.status, 0) << made.errors;
  const std::size_t bodyEnd = made.output.rfind("</body>");
  ASSERT_NE(bodyEnd, std::string::npos);
  folder.write("phone.html",
               made.output.substr(0, bodyEnd) + kPhoneProbe + made.output.substr(bodyEnd));
  folder.write("frame.html", kPhone);
  const RunResult dom = runChromium(
      folder, "frame.html", {"--window-size=800,900", "--virtual-time-budget=5000", "--dump-dom"});
  ASSERT_EQ(dom.status, 0) << dom.errors;
  const std::string open = "<output id=\"probe\">";
  const std::size_t at = dom.output.find(open);
  ASSERT_NE(at, std::string::npos) << dom.output;
  const Json probe = Json::parse(
      dom.output.substr(at + open.size(), dom.output.find("</output>", at) - at - open.size()));
  EXPECT_EQ(probe["small"], Json::array());
  // The charts' text, scaled with its picture, is no smaller.
  ASSERT_EQ(probe["scales"].size(), 5u);
  for (const Json& scale : probe["scales"]) {
    EXPECT_GE(scale.get<double>() * kPageChartTextSize, 12.0);
  }
  // Nothing wider than the phone but the callers' screen, in its own box.
  EXPECT_EQ(probe["viewport"], 390);
  EXPECT_LE(probe["width"].get<int>(), 390);
  // The demo's best day, 2026-12-21, had 4 calls: the headline says so.
  EXPECT_TRUE(probe["found"].get<bool>());
  EXPECT_EQ(probe["foundIn"], "figure");
}

// The page's size does not grow with the history: two years of history
// on each of four nodes, with counts of many digits, make a page far under
// a megabyte.
TEST(Report, TwoYearsOfAFullHistoryMakeAPageUnderAMegabyte) {
  DemoFolder folder;
  PosixFileSystem files;
  {
    HistoryStore store =
        openHistory(folder.pathOf("TALLIX.DB"), files, "2026-12-23 09:00:00").store;
    store.begin();
    DayCounts counts;
    for (std::int64_t& speed : counts.speed) speed = 123456789012;
    for (std::int64_t& hour : counts.hour) hour = 98765432101;
    counts.weekday.fill(5);
    const Day first = *dayOfIsoText("2025-01-01");
    for (int node = 1; node <= 4; ++node) {
      for (int offset = 0; offset < 730; ++offset) {
        store.addToDay(node, Day{std::chrono::sys_days(first) + std::chrono::days(offset)}, counts);
      }
    }
    store.commit();
  }
  const RunResult made = runStats(folder, {"--html", "--end", "2026-12-31", "-o", "report.html"});
  ASSERT_EQ(made.status, 0) << made.errors;
  const std::string page = folder.read("report.html");
  EXPECT_LT(page.size(), 1024u * 1024u);
  // 4 nodes' calls of a day, as its list gives them.
  EXPECT_NE(page.find("<tr><td>2026-12-31</td><td>" + std::to_string(4 * 12 * 123456789012LL) +
                      "</td></tr>"),
            std::string::npos);
}

TEST(Report, EachPictureIsItsChartInThePngsPixels) {
  DemoFolder folder;
  const std::map<std::string, std::vector<std::int64_t>> bars = expectedBars(folder);
  for (const auto& [key, values] : bars) {
    SCOPED_TRACE(key);
    const RunResult made = runStats(folder, {"--png", key + ".png", "--" + key});
    ASSERT_EQ(made.status, 0) << made.errors;
    EXPECT_EQ(made.output, "");
    const PngImage image = readPng(folder.pathOf(key + ".png"));
    EXPECT_EQ(image.width, static_cast<int>(kChartFrame.width));
    EXPECT_EQ(image.height, static_cast<int>(kChartFrame.height));
    EXPECT_EQ(image.at(2, 2), kBackgroundColour);
    const ChartGeometry geometry = chartGeometry(values, kChartFrame, 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
      const BarBox& bar = geometry.bars[i];
      const int x = static_cast<int>(bar.x + bar.width / 2);
      // Inside a bar its colour; in the plot above a bar, the ground or the grid.
      if (values[i] > 0) {
        EXPECT_EQ(image.at(x, static_cast<int>(bar.y + bar.height / 2)), kBarColour) << i;
      }
      const std::uint32_t above = image.at(x, static_cast<int>(geometry.plotTop) + 2);
      if (bar.height < geometry.plotHeight - 3) {
        EXPECT_NE(above, kBarColour) << i;
      }
      // The bar's top edge, between two rows of pixels, is smoothed.
      EXPECT_NEAR(pixelsOf(image, x, 0, 1, image.height, kBarColour), bar.height, 1) << i;
    }
  }
}

/// The rows of pixels in which two pictures of the same size differ.
std::vector<int> rowsThatDiffer(const PngImage& a, const PngImage& b) {
  std::vector<int> rows;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.at(x, y) != b.at(x, y)) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}

// The picture says where and when it comes from: another board's name
// changes its title line alone, another moment its "Made" line alone.
TEST(Report, APictureCarriesTheBoardsNameAndTheTimeItWasMade) {
  DemoFolder folder;
  ASSERT_EQ(runStats(folder, {"--png", "first.png", "--hours"}).status, 0);
  ASSERT_EQ(runProgram(TALLIX_STATS_BINARY, folder, "2026-12-23 11:30:00",
                       {"--png", "later.png", "--hours"})
                .status,
            0);
  std::string config = folder.read("TALLIX.CFG");
  config.replace(0, config.find('\r'), "Another Board");
  folder.write("TALLIX.CFG", config);
  ASSERT_EQ(runStats(folder, {"--png", "renamed.png", "--hours"}).status, 0);
  const PngImage first = readPng(folder.pathOf("first.png"));
  const std::vector<int> later = rowsThatDiffer(first, readPng(folder.pathOf("later.png")));
  const std::vector<int> renamed = rowsThatDiffer(first, readPng(folder.pathOf("renamed.png")));
  ASSERT_FALSE(later.empty());
  ASSERT_FALSE(renamed.empty());
  // The title's line ends above the "Made" line, which ends above the plot.
  EXPECT_GE(later.front(), 24);
  EXPECT_LT(later.back(), 40);
  EXPECT_LT(renamed.back(), 24);
}

// Light or dark as the reader's system prefers: the page's ground and text,
// and the pictures turned for the dark.
TEST(Report, TheColoursFollowTheReadersSetting) {
  if (!std::filesystem::exists(kChromium)) GTEST_SKIP() << "chromium is not installed";
  DemoFolder folder;
  const RunResult made = runStats(folder, {"--html"});
  ASSERT_EQ(made.status, 0) << made.errors;
  const std::size_t bodyEnd = made.output.rfind("</body>");
  ASSERT_NE(bodyEnd, std::string::npos);
  folder.write("colours.html", made.output.substr(0, bodyEnd) + R"(<script>
const out = document.createElement('output');
out.id = 'probe';
out.textContent = JSON.stringify({
  ground: getComputedStyle(document.body).backgroundColor,
  text: getComputedStyle(document.body).color,
  picture: getComputedStyle(document.querySelector('figure svg')).filter});
document.body.appendChild(out);
</script>
)" + made.output.substr(bodyEnd));
  struct Case {
    const char* scheme;  ///< Blink's preferred colour scheme: 0 dark, 1 light
    const char* ground;
    const char* text;
    const char* picture;
  };
  const Case cases[] = {
      {"0", "rgb(18, 18, 18)", "rgb(230, 230, 230)", "invert(1) hue-rotate(180deg)"},
      {"1", "rgb(255, 255, 255)", "rgb(26, 26, 26)", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scheme);
    const RunResult dom = runChromium(
        folder, "colours.html",
        {std::string("--blink-settings=preferredColorScheme=") + c.scheme, "--dump-dom"});
    ASSERT_EQ(dom.status, 0) << dom.errors;
    const std::string open = "<output id=\"probe\">";
    const std::size_t at = dom.output.find(open);
    ASSERT_NE(at, std::string::npos);
    const Json probe = Json::parse(
        dom.output.substr(at + open.size(), dom.output.find("</output>", at) - at - open.size()));
    EXPECT_EQ(probe["ground"], c.ground);
    EXPECT_EQ(probe["text"], c.text);
    EXPECT_EQ(probe["picture"], c.picture);
  }
}

TEST(Report, AReportThatCannotBeWrittenLeavesBothStoresAndTheOldReport) {
  DemoFolder folder;
  const std::string stateFile = folder.read("TALLIX.DAT");
  const std::string history = folder.read("TALLIX.DB");
  folder.write("report.html", "the old report");
  folder.makeDirectory("folder");
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {"no such folder",
       {"--html", "-o", "missing/report.html"},
       "tallix-stats: missing/report.html: no such folder\n"},
      {"a folder in the page's place",
       {"--html", "-o", "folder"},
       "tallix-stats: folder: cannot be opened (not a regular file, a symbolic link of another "
       "user, or access refused)\n"},
      {"a picture into a folder",
       {"--png", "folder", "--days"},
       "tallix-stats: folder: cannot be opened (not a regular file, a symbolic link of another "
       "user, or access refused)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult run = runStats(folder, c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, c.error);
    EXPECT_EQ(folder.read("TALLIX.DAT"), stateFile);
    EXPECT_EQ(folder.read("TALLIX.DB"), history);
  }
  // A page that cannot be made (its display file gone) leaves the old one.
  std::filesystem::rename(folder.pathOf("STATS.BBS"), folder.pathOf("STATS.OLD"));
  const RunResult run = runStats(folder, {"--html", "-o", "report.html"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "tallix-stats: STATS.BBS: no such file\n");
  EXPECT_EQ(folder.read("report.html"), "the old report");
  EXPECT_EQ(folder.read("TALLIX.DAT"), stateFile);
  EXPECT_EQ(folder.read("TALLIX.DB"), history);
}

TEST(Report, APictureOrAPageItCannotMeanOneWayIsRefused) {
  BbsFolder folder;
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
  const Case cases[] = {
      {{"--png", "a.png"}, "--png draws --days, --months or --hours: give one of them"},
      {{"--png", "a.png", "--years"}, "--png draws --days, --months or --hours: give one of them"},
      {{"--png", "a.png", "--days", "-o", "b.png"},
       "--png writes its own FILE; -o is for the other forms"},
      {{"--hours"}, "--hours needs --png FILE"},
      {{"--html", "--days"},
       "--html shows every chart: it takes no --days, --months, --years, --top or --events"},
      {{"--html", "--json"}, "--json and --html exclude each other"},
      {{"--html", "OLD.DAT"}, "--html reads the files that TALLIX.CFG names, not OLD.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const RunResult run = runStats(folder, c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, std::string("tallix-stats: ") + c.error + "; see tallix-stats --help\n");
  }
}

}  // namespace
