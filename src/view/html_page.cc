/*
 * Turns a screen into a page whose grid has one span for each cell. The cells are rendered first,
 * because that pass also gathers the colours in use, and the style sheet that stands before them
 * in the page gets rules for just those colours. Cells in the default colour carry no class and
 * inherit the colours of the screen's own box.
 */
#include "view/html_page.h"

#include <array>
#include <set>

#include "view/cp437.h"

namespace {

/// The PC text screen's 16 colours, as the VGA shows them.
constexpr std::array<std::string_view, 16> kPalette = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

/// The class of a colour: "c" and its two hex digits, background first.
std::string classOf(Colour colour) {
  // The result is also the CSS selector's name, so spans and rules match only while both take it
  // from here: 0x1F gives "c1F".
  constexpr std::string_view kHex = "0123456789ABCDEF";
  return {'c', kHex[colour >> 4], kHex[colour & 0x0F]};
}

/// UTF-8 of code page 437 text, with the characters that HTML reserves escaped.
std::string htmlText(std::string_view cp437) {
  std::string text;
  for (char byte : cp437) {
    switch (byte) {
      case '&': text += "&amp;"; break;
      case '<': text += "&lt;"; break;
      case '>': text += "&gt;"; break;
      case '"': text += "&quot;"; break;
      default: text += utf8Of(byte);
    }
  }
  return text;
}

std::string styleSheet(const std::set<Colour>& colours) {
  const std::string offset = std::to_string(kHtmlScreenOffset);
  const std::string cellWidth = std::to_string(kHtmlCellWidth);
  const std::string cellHeight = std::to_string(kHtmlCellHeight);
  // The column count, 80, is written out here twice and has to agree with Screen::kWidth, or the
  // spans would flow into the wrong rows. With cells 9 pixels wide the box is 80 * 9 = 720 pixels.
  std::string css =
      "html{background:#000000}\n"
      "body{margin:0;padding:" + offset + "px}\n"
      ".screen{display:grid;grid-template-columns:repeat(80," + cellWidth + "px);"
      "grid-auto-rows:" + cellHeight + "px;width:" + std::to_string(80 * kHtmlCellWidth) + "px;"
      "font:15px/" + cellHeight + "px \"DejaVu Sans Mono\",\"Noto Sans Mono\",\"Liberation Mono\","
      "\"Cascadia Mono\",Consolas,Menlo,monospace;white-space:pre;"
      "color:" + std::string(kPalette[kDefaultColour & 0x0F]) + ";"
      "background:" + std::string(kPalette[kDefaultColour >> 4]) + "}\n"
      ".screen span{overflow:hidden;text-align:center}\n";
  // The set holds each colour once and in rising order, so the same screen gives the same text.
  for (Colour colour : colours) {
    css += '.' + classOf(colour) + "{color:" + std::string(kPalette[colour & 0x0F]) +
           ";background:" + std::string(kPalette[colour >> 4]) + "}\n";
  }
  return css;
}

}  // namespace

std::string htmlPage(const Screen& screen, std::string_view title) {
  std::set<Colour> colours;
  std::string cells;
  for (const std::vector<Cell>& row : screen.rows) {
    // The grid places spans purely by their order, so a row with fewer than 80 would pull the next
    // row's cells up into it.
    for (std::size_t column = 0; column < Screen::kWidth; ++column) {
      // Cells the host never wrote keep the grid's places in the screen's own colours.
      const Cell cell = column < row.size() ? row[column] : Cell{};
      if (cell.colour == kDefaultColour) {
        cells += "<span>";
      } else {
        colours.insert(cell.colour);
        cells += "<span class=\"" + classOf(cell.colour) + "\">";
      }
      cells += htmlText(std::string_view(&cell.byte, 1)) + "</span>";
    }
    // This only breaks up the page's source: a grid makes no item of white space that stands alone
    // between its children.
    cells += '\n';
  }
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         htmlText(title) + "</title>\n<style>\n" + styleSheet(colours) +
         "</style>\n</head>\n<body>\n<div class=\"screen\">\n" + cells + "</div>\n</body>\n</html>\n";
}
