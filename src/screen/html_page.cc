#include "screen/html_page.h"

#include <array>
#include <set>

#include "screen/cp437.h"

namespace {

/// The PC text screen's 16 colours, as the VGA shows them.
constexpr std::array<std::string_view, 16> kPalette = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

/// The class of a colour: "c" and its two hex digits, background first.
std::string classOf(Colour colour) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  return {'c', kHex[colour >> 4], kHex[colour & 0x0F]};
}

/// The UTF-8 of a code page 437 byte, escaped where HTML reserves it.
void appendHtmlText(std::string& text, char byte) {
  switch (byte) {
    case '&': text += "&amp;"; break;
    case '<': text += "&lt;"; break;
    case '>': text += "&gt;"; break;
    case '"': text += "&quot;"; break;
    default: text += utf8Of(byte);
  }
}

// The screen is text in rows, so that a browser finds its words and copies
// its rows; each character is made one cell wide whatever the font's own
// width (1ch), and each run of a colour one row high, so the box-drawing
// characters meet and the backgrounds of rows do not overlap.
std::string screenStyle(const std::set<Colour>& colours) {
  const std::string cellWidth = std::to_string(kHtmlCellWidth);
  const std::string cellHeight = std::to_string(kHtmlCellHeight);
  std::string css = ".screen{margin:0;width:" + std::to_string(Screen::kWidth * kHtmlCellWidth) +
                    "px;"
                    "font:15px/" +
                    cellHeight +
                    "px \"DejaVu Sans Mono\",\"Noto Sans Mono\",\"Liberation Mono\","
                    "\"Cascadia Mono\",Consolas,Menlo,monospace;letter-spacing:calc(" +
                    cellWidth +
                    "px - 1ch);"
                    "white-space:pre;color:" +
                    std::string(kPalette[kDefaultColour & 0x0F]) +
                    ";"
                    "background:" +
                    std::string(kPalette[kDefaultColour >> 4]) +
                    "}\n"
                    ".screen span{display:inline-block;height:" +
                    cellHeight +
                    "px;vertical-align:top;"
                    "overflow:hidden}\n";
  for (Colour colour : colours) {
    css += '.' + classOf(colour) + "{color:" + std::string(kPalette[colour & 0x0F]) +
           ";background:" + std::string(kPalette[colour >> 4]) + "}\n";
  }
  return css;
}

std::set<Colour> coloursOf(const Screen& screen) {
  std::set<Colour> colours;
  for (const Cell& cell : screen.cells) {
    if (cell.colour != kDefaultColour) colours.insert(cell.colour);
  }
  return colours;
}

}  // namespace

std::string htmlText(std::string_view bytes) {
  std::string text;
  for (char byte : bytes) appendHtmlText(text, byte);
  return text;
}

std::string htmlScreenStyle(const Screen& screen) { return screenStyle(coloursOf(screen)); }

std::string htmlRows(const Screen& screen) {
  std::string html;
  for (std::size_t index = 0; index < screen.rowEnds.size(); ++index) {
    const std::span<const Cell> row = rowOf(screen, index);
    for (std::size_t begin = 0, end = 0; begin < row.size(); begin = end) {
      const Colour colour = row[begin].colour;
      html += colour == kDefaultColour ? "<span>" : "<span class=\"" + classOf(colour) + "\">";
      for (end = begin; end < row.size() && row[end].colour == colour; ++end) {
        appendHtmlText(html, row[end].byte);
      }
      html += "</span>";
    }
    html += '\n';
  }
  return html;
}

std::string htmlPage(const Screen& screen, std::string_view title) {
  const std::string escapedTitle = htmlText(title);
  // The line end right after <pre> is no text of the page, so a first row that
  // is empty still shows.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         escapedTitle + "</title>\n<style>\n" +
         "html{background:#000000}\nbody{margin:0;padding:" + std::to_string(kHtmlScreenOffset) +
         "px}\n" + htmlScreenStyle(screen) + "</style>\n</head>\n<body>\n<pre class=\"screen\">\n" +
         htmlRows(screen) + "</pre>\n</body>\n</html>\n";
}
