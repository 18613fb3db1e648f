#include "stats/chart_drawing.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "stats/stats_error.h"

namespace {

constexpr const char* kFontFamily = "DejaVu Sans";
constexpr double kTitleSize = 14;

/// How a chart is drawn: its frame, the size of its labels and figures, and
/// the caption a picture carries (none on the page, whose heading it has).
struct ChartLook {
  ChartFrame frame;
  double textSize = 10;
  const PictureCaption* caption = nullptr;
};

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

void check(cairo_status_t status) {
  if (status != CAIRO_STATUS_SUCCESS) {
    throw StatsError{std::string("cannot draw the chart: ") + cairo_status_to_string(status)};
  }
}

// Takes the colour as 0xRRGGBB and scales each byte to cairo's range of 0 to 1: 0x0072B2 becomes
// 0, 114/255 (0.447) and 178/255 (0.698).
void setColour(cairo_t* cr, unsigned rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
}

void setFont(cairo_t* cr, double size, bool bold = false) {
  cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

// The advance, unlike the width of the ink, counts spaces at the ends. It holds for the font set
// at the moment, so `setFont` has to come first.
double textWidth(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.x_advance;
}

/// Shows `text` with its baseline at `y`, its centre (or its right end) at `x`.
enum class Align { kCentre, kRight };
void showText(cairo_t* cr, const std::string& text, double x, double y, Align align) {
  const double width = textWidth(cr, text);
  cairo_move_to(cr, align == Align::kCentre ? x - width / 2 : x - width, y);
  cairo_show_text(cr, text.c_str());
}

/// The picture's title (the board's name and the chart's) and the moment it
/// was made, above the plot.
void drawCaption(cairo_t* cr, const ChartSeries& series, const PictureCaption& caption) {
  setColour(cr, kTextColour);
  setFont(cr, kTitleSize, true);
  cairo_move_to(cr, 12, 20);
  const std::string title =
      caption.bbsName.empty() ? series.title : caption.bbsName + ": " + series.title;
  cairo_show_text(cr, title.c_str());
  setFont(cr, 10);
  cairo_move_to(cr, 12, 36);
  cairo_show_text(cr, ("Made " + caption.madeAt + " by tallix-stats").c_str());
}

void drawChart(cairo_t* cr, const ChartSeries& series, const ChartLook& look) {
  const ChartFrame& frame = look.frame;
  const double textSize = look.textSize;
  setColour(cr, kBackgroundColour);
  cairo_paint(cr);
  if (look.caption) drawCaption(cr, series, *look.caption);

  setFont(cr, textSize);
  std::vector<std::int64_t> values;
  double widestLabel = 0;
  for (const ChartBar& bar : series.bars) {
    values.push_back(bar.value);
    widestLabel = std::max(widestLabel, textWidth(cr, bar.label));
  }
  const ChartGeometry geometry = chartGeometry(values, frame, widestLabel);
  const double bottom = geometry.plotTop + geometry.plotHeight;

  // The unit of the scale, over its figures.
  setColour(cr, kTextColour);
  cairo_move_to(cr, 8, geometry.plotTop - 10);
  cairo_show_text(cr, series.valueTitle.c_str());

  // The scale: a grid line and its figure at each step; lines on the half
  // pixel, so that they stay one pixel wide and sharp.
  cairo_set_line_width(cr, 1);
  for (double tick : geometry.scale.ticks) {
    const double y = bottom - geometry.plotHeight * tick / geometry.scale.top;
    setColour(cr, kGridColour);
    cairo_move_to(cr, geometry.plotLeft, std::round(y) + 0.5);
    cairo_line_to(cr, geometry.plotLeft + geometry.plotWidth, std::round(y) + 0.5);
    cairo_stroke(cr);
    setColour(cr, kTextColour);
    showText(cr, scaleLabel(tick), geometry.plotLeft - 6, y + 4, Align::kRight);
  }

  const double slot = series.bars.empty() ? 0 : geometry.plotWidth / series.bars.size();
  for (std::size_t i = 0; i < series.bars.size(); ++i) {
    const ChartBar& bar = series.bars[i];
    const BarBox& box = geometry.bars[i];
    const double centre = box.x + box.width / 2;
    if (bar.value > 0) {
      setColour(cr, kBarColour);
      cairo_rectangle(cr, box.x, box.y, box.width, box.height);
      cairo_fill(cr);
      // The figure over its bar, where it fits the bar's slot.
      setColour(cr, kTextColour);
      setFont(cr, textSize);
      if (textWidth(cr, bar.valueText) <= slot) {
        showText(cr, bar.valueText, centre, box.y - 4, Align::kCentre);
      }
    }
    // A label that would run past the picture's edge is left out rather than
    // cut: the next one to the left says where the axis stands.
    setFont(cr, textSize);
    if (static_cast<int>(i) % geometry.labelEvery == 0 &&
        centre + textWidth(cr, bar.label) / 2 <= frame.width) {
      setColour(cr, kTextColour);
      showText(cr, bar.label, centre, bottom + 4 + textSize * 1.2, Align::kCentre);
    }
    // The month or the year that begins here, from the bar's left edge, with
    // a mark up to the axis so that it is plain where it begins; one that
    // begins too near the edge to be read whole keeps only its mark.
    if (!bar.group.empty()) {
      setColour(cr, kTextColour);
      setFont(cr, textSize, true);
      cairo_move_to(cr, box.x + 4, bottom + 18 + textSize * 1.5);
      if (box.x + 4 + textWidth(cr, bar.group) <= frame.width)
        cairo_show_text(cr, bar.group.c_str());
      cairo_move_to(cr, std::round(box.x) + 0.5, bottom + 22);
      cairo_line_to(cr, std::round(box.x) + 0.5, bottom + 20 + textSize * 1.5);
      cairo_stroke(cr);
    }
  }
  // A chart of nothing says so, rather than look like one that failed.
  if (std::ranges::all_of(values, [](std::int64_t value) { return value == 0; })) {
    setColour(cr, kTextColour);
    setFont(cr, textSize * 1.2);
    showText(cr, "Nothing recorded in these days", geometry.plotLeft + geometry.plotWidth / 2,
             geometry.plotTop + geometry.plotHeight / 2, Align::kCentre);
  }
  setColour(cr, kTextColour);
  cairo_move_to(cr, geometry.plotLeft, std::round(bottom) + 0.5);
  cairo_line_to(cr, geometry.plotLeft + geometry.plotWidth, std::round(bottom) + 0.5);
  cairo_stroke(cr);
}

void drawOn(cairo_surface_t* surface, const ChartSeries& series, const ChartLook& look) {
  check(cairo_surface_status(surface));
  const Context context(cairo_create(surface));
  drawChart(context.get(), series, look);
  check(cairo_status(context.get()));
}

// cairo hands over the output in pieces, in order; `closure` is the string that gathers them.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string chartSvg(const ChartSeries& series) {
  std::string svg;
  {
    const Surface surface(cairo_svg_surface_create_for_stream(appendTo, &svg, kPageChartFrame.width,
                                                              kPageChartFrame.height));
    cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PX);
    drawOn(surface.get(), series, {kPageChartFrame, kPageChartTextSize, nullptr});
    cairo_surface_finish(surface.get());
    check(cairo_surface_status(surface.get()));
  }
  return svg;
}

std::string chartPng(const ChartSeries& series, const PictureCaption& caption) {
  const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                                   static_cast<int>(kChartFrame.width),
                                                   static_cast<int>(kChartFrame.height)));
  drawOn(surface.get(), series, {kChartFrame, 10, &caption});
  std::string png;
  check(cairo_surface_write_to_png_stream(surface.get(), appendTo, &png));
  return png;
}
