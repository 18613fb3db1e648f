#include "scan/day_split.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "errors/steps.h"
#include "scan/block_classifier.h"

namespace {

/// A date range start that no connect line replaces: lines only the history
/// counts move none of TALLIX.DAT's range.
constexpr std::string_view kSettledStart = "Mon";

/// Totals that only the history's lines go to: TALLIX.DAT never sees them.
struct HistoryOnly {
  RunTotals totals;
  NodeTallies tallies;
  HistoryOnly() { totals.fromDate = kSettledStart; }
};

/// Notes the start date of TALLIX.DAT's range when a line began it.
void noteStartDate(bool began, TwoStoreScan& scan) {
  if (!began) return;
  if (std::string date = startDateOf(scan.totals.fromDate); !date.empty()) {
    scan.startDate = date;
  }
}

/// The first line start at or past `offset` in `block`, whose first byte
/// begins a line: a line ends at a carriage return and the one line feed
/// right after it.
std::size_t lineStartAtOrPast(std::string_view block, std::int64_t offset) {
  if (offset <= 0) return 0;
  if (offset >= static_cast<std::int64_t>(block.size())) return block.size();
  auto at = static_cast<std::size_t>(offset);
  if (block[at - 1] == '\n' && at >= 2 && block[at - 2] == '\r') return at;
  if (block[at - 1] == '\r') return block[at] == '\n' ? at + 1 : at;
  const void* end = std::memchr(block.data() + at, '\r', block.size() - at);
  if (end == nullptr) return block.size();
  at = static_cast<std::size_t>(static_cast<const char*>(end) - block.data()) + 1;
  return at < block.size() && block[at] == '\n' ? at + 1 : at;
}

/// Counts the whole lines of `lines` into TALLIX.DAT alone; returns the
/// bytes and lines classified.
ClassifiedLines countForStateAlone(std::string_view lines, const LocalLogonClasses& localLogons,
                                   TwoStoreScan& scan) {
  ClassifiedLines all;
  while (all.bytes < lines.size()) {
    const ClassifiedLines done =
        classifyLines(lines.substr(all.bytes), localLogons, scan.totals, scan.tallies);
    if (done.bytes == 0) break;
    all.bytes += done.bytes;
    all.lines += done.lines;
    noteStartDate(done.beganDateRange, scan);
  }
  return all;
}

/// Counts the whole lines of `lines` into the history, day by day, and into
/// TALLIX.DAT too when `inState`.
ClassifiedLines countForHistory(std::string_view lines, bool inState,
                                const LocalLogonClasses& localLogons, TwoStoreScan& scan) {
  std::optional<HistoryOnly> scratch;
  if (!inState) scratch.emplace();
  RunTotals& totals = inState ? scan.totals : scratch->totals;
  NodeTallies& tallies = inState ? scan.tallies : scratch->tallies;
  ClassifiedLines all;
  while (all.bytes < lines.size()) {
    const ClassifiedLines done =
        classifyLinesByDay(lines.substr(all.bytes), localLogons, totals, tallies, scan.days);
    if (done.bytes == 0) break;
    all.bytes += done.bytes;
    all.lines += done.lines;
    if (inState) noteStartDate(done.beganDateRange, scan);
  }
  scan.historyLines += static_cast<std::int64_t>(all.lines);
  return all;
}

/// Counts the plain lines of `block`, which begins at `base`, cut at the
/// first lines at or past each store's position. Returns the bytes and lines
/// classified.
ClassifiedLines countBlock(std::string_view block, std::int64_t base,
                           const LocalLogonClasses& localLogons, TwoStoreScan& scan) {
  const std::size_t stateAt = lineStartAtOrPast(block, scan.stateFrom - base);
  const std::size_t historyAt = lineStartAtOrPast(block, scan.historyFrom - base);
  const std::size_t cuts[] = {0, std::min(stateAt, historyAt), std::max(stateAt, historyAt),
                              block.size()};
  ClassifiedLines all;
  for (std::size_t part = 0; part + 1 < std::size(cuts); ++part) {
    if (cuts[part] != all.bytes) break;  // a part was not read to its end
    const std::string_view lines = block.substr(cuts[part], cuts[part + 1] - cuts[part]);
    if (lines.empty()) continue;
    const bool inState = cuts[part] >= stateAt;
    const ClassifiedLines done = cuts[part] >= historyAt
                                     ? countForHistory(lines, inState, localLogons, scan)
                                     : countForStateAlone(lines, localLogons, scan);
    all.bytes += done.bytes;
    all.lines += done.lines;
  }
  return all;
}

/// Counts one line that needs the classifier's special rules into the
/// history alone.
void countLineForHistory(std::string_view line, const LocalLogonClasses& localLogons,
                         TwoStoreScan& scan) {
  HistoryOnly added;
  classifyLine(line, localLogons, added.totals, added.tallies);
  scan.days.countLine(line, added.totals);
  ++scan.historyLines;
}

/// Counts one line that needs the classifier's special rules, which begins
/// at `lineStart`.
void countLine(std::string_view line, std::int64_t lineStart, const LocalLogonClasses& localLogons,
               TwoStoreScan& scan) {
  if (lineStart >= scan.stateFrom) {
    noteStartDate(classifyLine(line, localLogons, scan.totals, scan.tallies), scan);
  }
  if (lineStart >= scan.historyFrom) countLineForHistory(line, localLogons, scan);
}

/// Reads what comes next in `reader`: the one line that needs the special
/// rules, handed to `countOne` with its start, or the buffered plain lines,
/// handed to `countBlock` with theirs, which returns what it classified.
template <typename CountOne, typename CountBlock>
std::size_t countNextLines(LineReader& reader, StepScope& steps, CountOne countOne,
                           CountBlock countBlock) {
  steps.enter(step::kReadLogLine);
  const std::int64_t base = reader.offset();
  const std::string_view block = reader.plainLines();
  if (block.empty()) {
    const std::string_view line = reader.readLine();
    steps.enter(step::kClassifyLines);
    countOne(line, base);
    return 1;
  }
  steps.enter(step::kClassifyLines);
  const ClassifiedLines done = countBlock(block, base);
  reader.consume(done.bytes);
  return done.lines;
}

}  // namespace

std::size_t countNextLinesInBoth(LineReader& reader, const LocalLogonClasses& localLogons,
                                 TwoStoreScan& scan, StepScope& steps) {
  return countNextLines(
      reader, steps,
      [&](std::string_view line, std::int64_t start) { countLine(line, start, localLogons, scan); },
      [&](std::string_view block, std::int64_t base) {
        return countBlock(block, base, localLogons, scan);
      });
}

std::size_t countNextLinesForHistoryBefore(LineReader& reader, std::int64_t until,
                                           const LocalLogonClasses& localLogons, TwoStoreScan& scan,
                                           StepScope& steps) {
  return countNextLines(
      reader, steps,
      [&](std::string_view line, std::int64_t) { countLineForHistory(line, localLogons, scan); },
      [&](std::string_view block, std::int64_t base) {
        // The lines before the first one that begins at or past `until`.
        const std::string_view lines = block.substr(0, lineStartAtOrPast(block, until - base));
        return countForHistory(lines, false, localLogons, scan);
      });
}
