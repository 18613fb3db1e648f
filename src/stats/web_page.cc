#include "stats/web_page.h"

#include "screen/html_page.h"
#include "stats/chart_drawing.h"

namespace {

// One column on a phone, the picture and its list side by side where the
// page is wide; each picture shrinks with the page (its viewBox keeps the
// shape). The colours keep a contrast of at least 4.5:1.
constexpr std::string_view kStyle =
    "body{margin:0 auto;max-width:1180px;padding:12px;color:#1A1A1A;background:#FFFFFF;"
    "font:16px/1.45 \"DejaVu Sans\",\"Noto Sans\",\"Liberation Sans\",Arial,sans-serif}\n"
    "h1{font-size:1.5em;margin:0}\n"
    "h2{font-size:1.15em;margin:1.6em 0 .5em}\n"
    ".made{margin:.2em 0 0;color:#4D4D4D}\n"
    ".wide{overflow-x:auto;max-width:100%}\n"
    ".totals{margin:0;font:13px/1.35 \"DejaVu Sans Mono\",\"Noto Sans Mono\",monospace}\n"
    "figure{margin:0;display:flex;flex-wrap:wrap;gap:12px 24px;align-items:flex-start}\n"
    "figure svg{flex:1 1 360px;max-width:720px;width:100%;height:auto}\n"
    ".figures{max-height:300px;overflow-y:auto;border:1px solid #CCCCCC}\n"
    "table{border-collapse:collapse;font-size:14px}\n"
    "th,td{padding:1px 10px;text-align:right;border-bottom:1px solid #E6E6E6}\n"
    "th{position:sticky;top:0;background:#F2F2F2}\n"
    "th:first-child,td:first-child{text-align:left}\n";

/// Plain text (ASCII or UTF-8 of the program's own) escaped for the page.
std::string escaped(std::string_view text) {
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

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::string figuresTable(const ChartSeries& series) {
  const bool shares = !series.shareTitle.empty();
  std::string html = "<div class=\"figures\"><table>\n<thead><tr><th scope=\"col\">" +
                     escaped(series.nameTitle) + "</th><th scope=\"col\">" +
                     escaped(series.valueTitle) + "</th>";
  if (shares) html += "<th scope=\"col\">" + escaped(series.shareTitle) + "</th>";
  html += "</tr></thead>\n<tbody>\n";
  for (const ChartBar& bar : series.bars) {
    html += "<tr><td>" + escaped(bar.name) + "</td><td>" + std::to_string(bar.value) + "</td>";
    if (shares) html += "<td>" + escaped(bar.valueText) + "</td>";
    html += "</tr>\n";
  }
  return html + "</tbody>\n</table></div>\n";
}

std::string chartSection(const ChartSeries& series) {
  const std::string svg = inlineSvg(chartSvg(series), series.key + "-", series.title);
  return "<section>\n<h2>" + escaped(series.title) + "</h2>\n<figure data-chart=\"" +
         escaped(series.key) + "\">\n" + svg + figuresTable(series) + "</figure>\n</section>\n";
}

}  // namespace

std::string inlineSvg(std::string_view svg, std::string_view prefix, std::string_view label) {
  std::string inlined(svg);
  if (inlined.starts_with("<?xml")) inlined.erase(0, inlined.find('\n') + 1);
  // Inside HTML the namespaces are implied, and the page names no URL.
  replaceAll(inlined, " xmlns=\"http://www.w3.org/2000/svg\"", "");
  replaceAll(inlined, " xmlns:xlink=\"http://www.w3.org/1999/xlink\"", "");
  const std::string id(prefix);
  replaceAll(inlined, "id=\"", "id=\"" + id);
  replaceAll(inlined, "href=\"#", "href=\"#" + id);
  replaceAll(inlined, "url(#", "url(#" + id);
  replaceAll(inlined, "<svg ", "<svg role=\"img\" aria-label=\"" + escaped(label) + "\" ");
  return inlined;
}

std::string webPage(const WebPage& page) {
  const std::string name = htmlText(page.bbsName);
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      name + " statistics</title>\n<style>\n" + std::string(kStyle) +
      htmlScreenStyle(page.displayFile) + "</style>\n</head>\n<body>\n<header>\n<h1>" + name +
      " statistics</h1>\n<p class=\"made\">Made on " + escaped(page.madeOn) +
      " by tallix-stats</p>\n</header>\n<main>\n";
  // The line end right after <pre> is no text of the page, so a first row
  // that is empty still shows.
  html +=
      "<section>\n<h2>The statistics screen</h2>\n<div class=\"wide\"><pre class=\"screen\">\n" +
      htmlRows(page.displayFile) + "</pre></div>\n</section>\n";
  html +=
      "<section>\n<h2>Totals since the statistics began</h2>\n<div class=\"wide\"><pre "
      "class=\"totals\">\n" +
      htmlText(page.totals) + "</pre></div>\n</section>\n";
  for (const ChartSeries& series : page.charts) html += chartSection(series);
  return html + "</main>\n</body>\n</html>\n";
}
