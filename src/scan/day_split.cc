#include "scan/day_split.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "errors/steps.h"
#include "scan/line_kinds.h"

namespace {

/// A date range start that no connect line replaces: lines only the history
/// counts move none of TALLIX.DAT's range.
constexpr std::string_view kSettledStart = "Mon";

std::int64_t countOf(float after, float before) {
  return std::llround(static_cast<double>(after) - static_cast<double>(before));
}

/// What the lines classified onto `after` added since `before`: the counts a
/// run adds are far below the point where a single stops counting ones.
DayCounts countsAdded(const RunTotals& after, const RunTotals& before) {
  DayCounts added;
  for (std::size_t i = 0; i < added.speed.size(); ++i) {
    added.speed[i] = countOf(after.speed[i], before.speed[i]);
  }
  for (std::size_t i = 0; i < added.weekday.size(); ++i) {
    added.weekday[i] = countOf(after.weekday[i], before.weekday[i]);
  }
  for (std::size_t i = 0; i < added.hour.size(); ++i) {
    added.hour[i] = countOf(after.hour[i], before.hour[i]);
  }
  added.newUsers = countOf(after.newUsers, before.newUsers);
  added.messages = countOf(after.messages, before.messages);
  added.uploads = countOf(after.uploads, before.uploads);
  added.downloads = countOf(after.downloads, before.downloads);
  added.doors = countOf(after.doors, before.doors);
  added.minutesLogged = countOf(after.minutesLogged, before.minutesLogged);
  return added;
}

/// Lines that count in the same stores and, for the history, on the same day.
struct Segment {
  bool inState = false;
  bool inHistory = false;
  Day day;

  bool operator==(const Segment&) const = default;
};

/// Classifies the whole lines of `lines` (plain lines, or one line when
/// `single`) into the stores `segment` names.
void countSegment(std::string_view lines, bool single, const Segment& segment,
                  const LocalLogonClasses& localLogons, TwoStoreScan& scan) {
  RunTotals scratch;
  NodeTallies scratchTallies;
  scratch.fromDate = kSettledStart;
  RunTotals& totals = segment.inState ? scan.totals : scratch;
  NodeTallies& tallies = segment.inState ? scan.tallies : scratchTallies;
  const RunTotals before = segment.inHistory ? totals : RunTotals{};
  while (!lines.empty()) {
    bool began = false;
    if (single) {
      began = classifyLine(lines, localLogons, totals, tallies);
      lines = {};
    } else {
      const ClassifiedLines done = classifyLines(lines, localLogons, totals, tallies);
      began = done.beganDateRange;
      lines.remove_prefix(done.bytes);
    }
    if (began && segment.inState) {
      if (std::string date = startDateOf(scan.totals.fromDate); !date.empty()) {
        scan.startDate = date;
      }
    }
  }
  if (segment.inHistory) addCounts(scan.days[segment.day], countsAdded(totals, before));
}

Segment segmentOf(std::int64_t lineStart, std::string_view line, TwoStoreScan& scan) {
  Segment segment{lineStart >= scan.stateFrom, lineStart >= scan.historyFrom, Day{}};
  if (segment.inHistory) {
    segment.day = dayOfLine(scan.dayState, line, scan.runDate);
    ++scan.historyLines;
  }
  return segment;
}

}  // namespace

std::size_t countNextLinesInBoth(LineReader& reader, const LocalLogonClasses& localLogons,
                                 TwoStoreScan& scan, StepScope& steps) {
  steps.enter(step::kReadLogLine);
  const std::int64_t base = reader.offset();
  const std::string_view block = reader.plainLines();
  if (block.empty()) {
    const std::string_view line = reader.readLine();
    steps.enter(step::kClassifyLines);
    countSegment(line, true, segmentOf(base, line, scan), localLogons, scan);
    return 1;
  }
  steps.enter(step::kClassifyLines);
  // The block is cut where a line counts elsewhere than the one before it:
  // on another day (at a connect line or past midnight) or past a position.
  std::size_t lines = 0;
  std::size_t segmentBegin = 0;
  Segment current;
  for (std::size_t begin = 0; begin < block.size();) {
    const void* end = std::memchr(block.data() + begin, '\r', block.size() - begin);
    if (end == nullptr) break;
    const auto lineEnd = static_cast<std::size_t>(static_cast<const char*>(end) - block.data());
    const Segment segment =
        segmentOf(base + static_cast<std::int64_t>(begin),
                  std::string_view(block.data() + begin, lineEnd - begin), scan);
    if (begin == 0) {
      current = segment;
    } else if (!(segment == current)) {
      countSegment(block.substr(segmentBegin, begin - segmentBegin), false, current, localLogons,
                   scan);
      segmentBegin = begin;
      current = segment;
    }
    begin = lineEnd + 1;
    if (begin < block.size() && block[begin] == '\n') ++begin;
    ++lines;
  }
  countSegment(block.substr(segmentBegin), false, current, localLogons, scan);
  reader.consume(block.size());
  return lines;
}
