/*
 * Builds the statistics page as one string of HTML, from a WebPage that is already filled in.
 * webPage() writes the head and the styles, then the history's sections or a note that there is no
 * history, and last the totals and the callers' screen. The helpers return finished pieces of
 * markup that are joined in reading order. Plain text is escaped once, where it enters the markup.
 * A chart goes from chartSvg() through inlineSvg(), which makes its ids its own, and its figures
 * follow as a table. Nothing is kept between calls.
 */
#include "stats/web_page.h"

#include <algorithm>

#include "screen/html_page.h"
#include "stats/chart_drawing.h"

namespace {

// One column on a phone, the picture and its list side by side where the
// page is wide; each picture shrinks and grows with the page (its viewBox
// keeps the shape), its text never below 12 CSS pixels on a phone. The
// colours keep a contrast of at least 4.5:1, light or dark as the reader's
// system prefers; the pictures' own colours are turned for the dark.
constexpr std::string_view kStyle =
    ":root{color-scheme:light dark}\n"
    "body{margin:0 auto;max-width:1180px;padding:12px;color:#1A1A1A;background:#FFFFFF;"
    "font:16px/1.45 \"DejaVu Sans\",\"Noto Sans\",\"Liberation Sans\",Arial,sans-serif}\n"
    "h1{font-size:1.5em;margin:0}\n"
    "h2{font-size:1.15em;margin:1.6em 0 .5em}\n"
    ".made,.change,.note{color:#4D4D4D}\n"
    ".made{margin:.2em 0 0}\n"
    ".wide{overflow-x:auto;max-width:100%}\n"
    ".cards{display:grid;grid-template-columns:repeat(auto-fit,minmax(160px,1fr));gap:10px;"
    "margin:1em 0 0;padding:0;list-style:none}\n"
    ".cards li{border:1px solid #CCCCCC;border-radius:6px;padding:8px 12px}\n"
    ".what{font-size:14px}\n"
    ".figure{display:block;font-size:1.9em;font-weight:bold;line-height:1.2}\n"
    ".change{font-size:14px}\n"
    "figure{margin:0;display:flex;flex-wrap:wrap;gap:12px 24px;align-items:flex-start}\n"
    "figure svg{flex:1 1 360px;max-width:540px;width:100%;height:auto}\n"
    "table{border-collapse:collapse;font-size:14px}\n"
    "th,td{padding:1px 10px;text-align:right;border-bottom:1px solid #E6E6E6}\n"
    "th{background:#F2F2F2}\n"
    "th:first-child,td:first-child,.events td,.events th{text-align:left}\n"
    "@media (prefers-color-scheme:dark){\n"
    "body{color:#E6E6E6;background:#121212}\n"
    ".made,.change,.note{color:#B3B3B3}\n"
    ".cards li{border-color:#555555}\n"
    "th{background:#262626}\n"
    "th,td{border-bottom-color:#333333}\n"
    "figure svg{filter:invert(1) hue-rotate(180deg)}\n"
    "}\n";

/// Plain text (ASCII or UTF-8 of the program's own) escaped for the page.
std::string escaped(std::string_view text) {
  // Works byte by byte: the bytes of a UTF-8 character beyond ASCII are all 80 hex or above, so
  // none of them is taken for one of these four. An apostrophe is left as it is, so an attribute
  // that holds this text has to stand in double quotes.
  std::string html;
  for (char c : text) {
    switch (c) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '"': html += "&quot;"; break;
      default: html += c;
    }
  }
  return html;
}

// Each search goes on behind the text just put in, so a replacement that itself contains `from` is
// not found again and the loop ends. `from` must not be empty: an empty text is found at every
// position, without end.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

/// A chart's figures, the latest first where its bars are days or months.
std::string figuresTable(const ChartSeries& series) {
  // A share title asks for a third column with the bar's text, as in 2400, 3, 75.0%. Without one,
  // valueText stays out of the table.
  const bool shares = !series.shareTitle.empty();
  std::string html = "<table>\n<thead><tr><th scope=\"col\">" + escaped(series.nameTitle) +
                     "</th><th scope=\"col\">" + escaped(series.valueTitle) + "</th>";
  if (shares) html += "<th scope=\"col\">" + escaped(series.shareTitle) + "</th>";
  html += "</tr></thead>\n<tbody>\n";
  auto row = [&](const ChartBar& bar) {
    html += "<tr><td>" + escaped(bar.name) + "</td><td>" + std::to_string(bar.value) + "</td>";
    if (shares) html += "<td>" + escaped(bar.valueText) + "</td>";
    html += "</tr>\n";
  };
  // The key decides, not the bars: a new series in order of time needs its key here to be listed
  // latest first.
  if (series.key == "days" || series.key == "months") {
    std::for_each(series.bars.rbegin(), series.bars.rend(), row);
  } else {
    std::for_each(series.bars.begin(), series.bars.end(), row);
  }
  return html + "</tbody>\n</table>\n";
}

// The key makes the id prefix, so the series of one page need keys that differ: glyph0-1 becomes
// days-glyph0-1 in one picture and speeds-glyph0-1 in another. The SVG goes in unescaped because
// it is markup already.
std::string chartSection(const ChartSeries& series) {
  const std::string svg = inlineSvg(chartSvg(series), series.key + "-", series.title);
  return "<section>\n<h2>" + escaped(series.title) + "</h2>\n<figure data-chart=\"" +
         escaped(series.key) + "\">\n" + svg + figuresTable(series) + "</figure>\n</section>\n";
}

/// ", node 2" after what a page of one node shows; nothing for the board.
std::string nodeSuffix(const WebPage& page) {
  // Asks whether a node is set, not what its number is, so a node 0 would be named too.
  return page.node ? ", Node " + std::to_string(*page.node) : "";
}

std::string callsText(std::int64_t calls) {
  return std::to_string(calls) + (calls == 1 ? " call" : " calls");
}

// The period a figure covers is only the card's tooltip. The card itself shows label, count and
// change: 0 calls after 2 the day before reads "0 calls" and "-2 against yesterday".
std::string headlineRow(const Headline& headline) {
  std::string html = "<ul class=\"cards\" aria-label=\"Calls at a glance\">\n";
  for (const HeadlineFigure& figure : headline.figures) {
    html += "<li title=\"" + escaped(figure.period) + "\"><span class=\"what\">" +
            escaped(figure.label) + "</span> <span class=\"figure\">" + callsText(figure.calls) +
            "</span> <span class=\"change\">" + changeText(figure.calls, figure.callsBefore) +
            " against " + escaped(figure.before) + "</span></li>\n";
  }
  html += "<li><span class=\"what\">Best day</span> <span class=\"figure\">";
  // The figure's span is already open. With a best day this closes it and adds a second span for
  // the date; without one it only closes it.
  html += headline.best ? callsText(headline.best->calls) + "</span> <span class=\"change\">on " +
                              escaped(headline.best->day) + "</span>"
                        : std::string("none yet</span>");
  return html + "</li>\n</ul>\n";
}

std::string busiestDaysSection(const WebPage& page, const std::vector<PeriodRow>& days) {
  // The heading names the limit, not the number of rows, so a history of two days still reads "The
  // 10 busiest days". The rows are printed as they come: they must be chosen, sorted and cut to
  // the limit before the page is built.
  std::string html = "<section>\n<h2>The " + std::to_string(kPageBusiestDays) + " busiest days" +
                     nodeSuffix(page) + "</h2>\n";
  if (days.empty())
    return html + "<p class=\"note\">No calls in the history yet.</p>\n</section>\n";
  html +=
      "<table class=\"busiest\">\n<thead><tr><th scope=\"col\">Day</th><th "
      "scope=\"col\">Calls</th><th scope=\"col\">Messages</th><th scope=\"col\">Minutes</th>"
      "</tr></thead>\n<tbody>\n";
  for (const PeriodRow& day : days) {
    html += "<tr><td>" + escaped(day.period) + "</td><td>" + std::to_string(callsOf(day.counts)) +
            "</td><td>" + std::to_string(day.counts.messages) + "</td><td>" +
            std::to_string(day.counts.minutesLogged) + "</td></tr>\n";
  }
  return html + "</tbody>\n</table>\n</section>\n";
}

/// " (scan)" after what an event was: its detail, if it has one.
std::string detailText(const HistoryEvent& event) {
  return event.detail.empty() ? "" : " (" + event.detail + ")";
}

/// What an event was, as the list of the latest says it.
std::string eventText(const HistoryEvent& event) {
  // The detail goes in raw here, because latestEventsSection() escapes the finished text. Escaping
  // it here as well would show the reader the entities instead of the characters.
  switch (event.kind) {
    case EventKind::kRun: {
      std::int64_t lines = 0;
      // One run may hold several reads; reads of 7 and 5 lines give "12 log lines read".
      for (const NodeRead& read : event.reads) lines = saturatingSum(lines, read.linesRead);
      return "run" + detailText(event) + ", " + std::to_string(lines) +
             (lines == 1 ? " log line read" : " log lines read");
    }
    case EventKind::kReset: return "statistics reset" + detailText(event);
    case EventKind::kReplacedLog:
      return "log of node " + std::to_string(event.node.value_or(0)) + " found replaced";
    case EventKind::kBegunAnew: return "history begun" + detailText(event);
  }
  // Reached only by a kind outside the cases above, which then shows its bare detail.
  return event.detail;
}

std::string latestEventsSection(const WebPage& page, const std::vector<HistoryEvent>& events) {
  std::string html = "<section>\n<h2>The latest events" + nodeSuffix(page) + "</h2>\n";
  if (events.empty()) return html + "<p class=\"note\">No events in these days.</p>\n</section>\n";
  html +=
      "<table class=\"events\">\n<thead><tr><th scope=\"col\">When</th><th "
      "scope=\"col\">What</th></tr></thead>\n<tbody>\n";
  for (const HistoryEvent& event : events) {
    html += "<tr><td>" + escaped(event.started) + "</td><td>" + escaped(eventText(event)) +
            "</td></tr>\n";
  }
  return html + "</tbody>\n</table>\n</section>\n";
}

// Takes the totals alone and not the page, so the heading names no node even on a page of one
// node: the numbers are the whole board's.
std::string totalsSection(const PageTotals& totals) {
  const std::pair<const char*, long long> rows[] = {
      {"Calls", totals.calls},     {"Messages", totals.messages},
      {"Uploads", totals.uploads}, {"Downloads", totals.downloads},
      {"Doors", totals.doors},     {"New users", totals.newUsers},
      {"Minutes", totals.minutes}};
  std::string html = "<section>\n<h2>Totals since " + escaped(totals.since) +
                     "</h2>\n<p class=\"note\">Counted in TALLIX.DAT for the whole board since "
                     "the statistics were last reset (or first run).</p>\n"
                     "<table class=\"totals\">\n<tbody>\n";
  for (const auto& [name, value] : rows) {
    html += "<tr><th scope=\"row\">" + std::string(name) + "</th><td>" + std::to_string(value) +
            "</td></tr>\n";
  }
  return html + "</tbody>\n</table>\n</section>\n";
}

}  // namespace

std::string inlineSvg(std::string_view svg, std::string_view prefix, std::string_view label) {
  std::string inlined(svg);
  // Without a line feed, find() gives npos, and npos + 1 is 0, so nothing is erased.
  if (inlined.starts_with("<?xml")) inlined.erase(0, inlined.find('\n') + 1);
  // Inside HTML the namespaces are implied, and the page names no URL.
  replaceAll(inlined, " xmlns=\"http://www.w3.org/2000/svg\"", "");
  replaceAll(inlined, " xmlns:xlink=\"http://www.w3.org/1999/xlink\"", "");
  const std::string id(prefix);
  // Ids and the two ways of pointing to them have to change together: clip1 and url(#clip1) become
  // days-clip1 and url(#days-clip1). The search for href also matches the end of xlink:href. A
  // reference left without the prefix would point to nothing.
  replaceAll(inlined, "id=\"", "id=\"" + id);
  replaceAll(inlined, "href=\"#", "href=\"#" + id);
  replaceAll(inlined, "url(#", "url(#" + id);
  // Comes last, so that the replacements above cannot change words of the label.
  replaceAll(inlined, "<svg ", "<svg role=\"img\" aria-label=\"" + escaped(label) + "\" ");
  return inlined;
}

std::string webPage(const WebPage& page) {
  // The name is in code page 437, so it takes htmlText(); escaped() would pass a byte such as 82
  // hex unchanged into a page declared as UTF-8.
  const std::string heading = htmlText(page.bbsName) + " statistics" + nodeSuffix(page);
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n<title>" +
      heading + "</title>\n<style>\n" + std::string(kStyle) + htmlScreenStyle(page.displayFile) +
      "</style>\n</head>\n<body>\n<header>\n<h1>" + heading + "</h1>\n<p class=\"made\">Made on " +
      escaped(page.madeAt) + " by tallix-stats</p>\n</header>\n<main>\n";
  // No history differs from an empty one: a history without days or events still gets its
  // sections, each with its own note.
  if (page.history) {
    html += headlineRow(page.history->headline);
    for (const ChartSeries& series : page.history->charts) html += chartSection(series);
    html += busiestDaysSection(page, page.history->busiestDays);
    html += latestEventsSection(page, page.history->latestEvents);
  } else {
    html +=
        "<section>\n<h2>No history yet</h2>\n<p>This board has no TALLIX.DB yet: the history "
        "by day, and its charts, begin with the next run of tallix. Below are the callers' "
        "screen and the totals that TALLIX.DAT holds.</p>\n</section>\n";
  }
  html += totalsSection(page.totals);
  // The line end right after <pre> is no text of the page, so a first row
  // that is empty still shows.
  html += "<section>\n<h2>The callers' screen</h2>\n<div class=\"wide\"><pre class=\"screen\">\n" +
          htmlRows(page.displayFile) + "</pre></div>\n</section>\n";
  return html + "</main>\n</body>\n</html>\n";
}
