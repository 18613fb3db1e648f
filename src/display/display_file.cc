#include "display/display_file.h"

#include <iterator>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_lines.h"
#include "display/line_template.h"
#include "display/speed_labels.h"
#include "display/usage_graphs.h"
#include "errors/step_scope.h"
#include "errors/steps.h"
#include "version/version.h"

namespace {

constexpr std::string_view kTitle =
    "@0E@Activity from @0B@\\           \\@0E@ to @0B@\\           \\@0E@ on @0A@";

/// A run of the box's horizontal line (code page 437).
std::string lineRun(std::size_t length) { return std::string(length, '\xC4'); }

std::string graphHeader() {
  return "@0F@\xC3" + lineRun(1) + "@1F@ BBS Usage By the Hour: @0F@" + lineRun(30) +
         "\xC2@1F@ Top Days/Busy % @0F@" + lineRun(1) + "\xB4";
}

// The third column of each statistics row: a counter, or in the last row the
// total of calls.
constexpr std::string_view kCounterColumns[] = {
    "@0E@  New Users Added   = @0B@##,###@0F@  \xB3",
    "@0E@  Messages Left     = @0B@##,###@0F@  \xB3",
    "@0E@  Files Uploaded    = @0B@##,###@0F@  \xB3",
    "@0E@  Files Downloaded  = @0B@##,###@0F@  \xB3",
    "@0E@  Doors Opened      = @0B@##,###@0F@  \xB3",
    "@0C@  TOTAL CALLS       =@0B@###,###@0F@  \xB3",
};

std::string rightAligned(std::string_view text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + std::string(text);
}

/// Statistics row `row` (0 to 5) shows speed classes row + 1 and row + 7.
std::string statisticsRowTemplate(std::size_t row) {
  return "@0F@\xB3@0E@" + rightAligned(kSpeedLabels[row], 11) + " bps = @0B@##,###@0E@ " +
         rightAligned(kSpeedLabels[row + 6], 6) + " bps = @0B@##,###" +
         std::string(kCounterColumns[row]);
}

constexpr std::string_view kAxisLine =
    "@0F@\xC0@70@ Hr@71@ M 1 2 3 4 5 6 7 8 9 10 11 N 1 2 3 4 5 6 7 8 9 10 11"
    "@0F@\xC1@71@ S M T W T F S  % @0F@\xD9";

/// Not padded: a longer version only makes the line longer, which fits the
/// screen, short of its last column, for any version of up to 38 characters.
std::string creditLine(std::string_view version) {
  return "@08@TALLIX v" + std::string(version) + " statistics, updated at every run";
}

/// Blanks that centre the title on the 80-column screen, counting it as 50
/// columns besides the BBS name; a name too long for that starts at the edge.
std::string titleIndent(std::string_view bbsName) {
  constexpr std::size_t kTitleWidth = 50;
  constexpr std::size_t kScreenWidth = 80;
  std::size_t width = bbsName.size() + kTitleWidth;
  return std::string(width < kScreenWidth ? (kScreenWidth - width) / 2 : 0, ' ');
}

/// A date of the range as the title shows it. The dates are the bytes after a
/// connect line's "bps on ", which a caller's name can hold too: control bytes
/// and "@" become blanks, so that no caller puts host codes ("@CLS@") or
/// terminal escapes into the screen of every later caller.
std::string shownDate(std::string_view date) {
  std::string shown(date);
  for (char& byte : shown) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x20 || code == 0x7F || byte == '@') byte = ' ';
  }
  return shown;
}

std::string firstLine(const Config& config, const RunTotals& totals) {
  std::string line = hasOption(config, 'C') ? "@CLS@@NOPAUSE@" : "@NOPAUSE@";
  if (hasOption(config, 'N')) line += "@NOSTOP@";
  line += titleIndent(config.bbsName);
  applyTemplate(line, kTitle, {shownDate(totals.fromDate), shownDate(totals.toDate)}, false);
  line += config.bbsName;
  line += kLineEnd;
  return line;
}

std::string statisticsRows(const RunTotals& totals) {
  const auto& speed = totals.speed;
  const std::vector<TemplateItem> rowItems[] = {
      {speed[0], speed[6], totals.newUsers}, {speed[1], speed[7], totals.messages},
      {speed[2], speed[8], totals.uploads},  {speed[3], speed[9], totals.downloads},
      {speed[4], speed[10], totals.doors},   {speed[5], speed[11], totalCalls(totals)},
  };
  std::string rows;
  for (std::size_t i = 0; i < std::size(kCounterColumns); ++i) {
    applyTemplate(rows, statisticsRowTemplate(i), rowItems[i], true);
  }
  return rows;
}

std::string withLineEnd(std::string_view line) { return std::string(line) + std::string(kLineEnd); }

/// The axis and the credit line, then the paging codes: "@STOP@" has no line
/// end of its own, so that a following "@PAUSE@" shares its line.
std::string closingLines(const Config& config) {
  std::string lines = withLineEnd(kAxisLine) + withLineEnd(creditLine(kProgramVersion));
  if (hasOption(config, 'N')) lines += "@STOP@";
  if (hasOption(config, 'P')) lines += withLineEnd("@PAUSE@");
  return lines;
}

}  // namespace

// Its runs of lines are one column longer on the right than on the left, so
// that it is as wide on screen as the box's other lines and its corners meet
// the sides. A version of another length takes its columns from the right-hand
// run, so that the box keeps its width.
std::string boxTopLine(std::string_view version) {
  constexpr std::size_t kInnerWidth = 74;
  constexpr std::size_t kLeftRun = 30;
  const std::string title = " TALLIX v" + std::string(version) + " ";
  const std::size_t used = kLeftRun + title.size();
  return "@0F@\xDA" + lineRun(kLeftRun) + "@1F@" + title + "@0F@" +
         lineRun(used < kInnerWidth ? kInnerWidth - used : 0) + "\xBF";
}

float totalCalls(const RunTotals& totals) {
  return std::accumulate(totals.speed.begin(), totals.speed.end(), 0.0f);
}

float usagePercentage(float minutesLogged, float elapsedMinutes) {
  if (elapsedMinutes == 0) elapsedMinutes = 1;
  return minutesLogged * 100 / elapsedMinutes;
}

void writeDisplayFile(const Config& config, const RunTotals& totals, float elapsedMinutes,
                      Platform& platform) {
  Console& console = platform.console;
  StepScope steps(step::kDisplayFileLine);
  beginStatusLine(console);
  printText(console, "*** Writing File:  ");
  printText(console, config.displayFileName);
  endLine(console);

  steps.enter(step::kUsagePercentage);
  // With several nodes online at once the minutes logged can exceed the time
  // elapsed; such a share is shown as it is and the minutes are kept.
  float percentage = usagePercentage(totals.minutesLogged, elapsedMinutes);

  steps.enter(step::kUsagePercentageLine);
  beginStatusLine(console);
  printText(console, "BBS Usage Percentage: ");
  printNumber(console, percentage);
  endLine(console);

  steps.enter(step::kOpenDisplayFile);
  // Callers see the old file or the new one, never a part of it.
  const std::unique_ptr<Replacement> file = platform.files.replace(config.displayFileName);
  steps.enter(step::kDisplayTitle);
  file->write(firstLine(config, totals));
  steps.enter(step::kDisplayTopLine);
  file->write(withLineEnd(boxTopLine(kProgramVersion)));
  steps.enter(step::kDisplayStatistics);
  file->write(statisticsRows(totals));
  steps.enter(step::kDisplayGraphHeader);
  file->write(withLineEnd(graphHeader()));
  steps.enter(step::kDisplayGraphs);
  std::string graphs;
  writeUsageGraphs(graphs, totals, percentage);
  file->write(graphs);
  steps.enter(step::kDisplayClosingLines);
  file->write(closingLines(config));
  steps.enter(step::kCommitDisplayFile);
  file->commit();
}
