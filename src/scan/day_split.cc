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
/// What the day rule looks for in a connect line, ahead of its date field.
constexpr std::string_view kConnectMark = "bps on ";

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

/// `stampOf` for the common line, without leaving this file: minutes after
/// midnight, or -1.
inline int quickStamp(std::string_view line) {
  if (line.size() < 5 || line[2] != ':') return -1;
  const auto digit = [&](std::size_t i) { return static_cast<unsigned>(line[i] - '0'); };
  const unsigned h1 = digit(0), h2 = digit(1), m1 = digit(3), m2 = digit(4);
  if (h1 > 9 || h2 > 9 || m1 > 5 || m2 > 9) return -1;
  const unsigned hour = h1 * 10 + h2;
  if (hour > 23) return -1;
  return static_cast<int>(hour * 60 + m1 * 10 + m2);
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

/// What a line counts in, with the day rule moved past it for the history;
/// `connect` is where its first "bps on " stands, or npos for none.
[[gnu::always_inline]] inline Segment segmentOf(std::int64_t lineStart, std::string_view line,
                                                std::size_t connect, TwoStoreScan& scan) {
  Segment segment{lineStart >= scan.stateFrom, lineStart >= scan.historyFrom, Day{}};
  if (segment.inHistory) {
    if (const int stamp = quickStamp(line); stamp >= 0) {
      // Only a stamp earlier than the one before can move the day on.
      std::optional<int>& last = scan.dayState.lastStamp;
      if (last && stamp < *last) {
        noteStamp(scan.dayState, stamp, scan.runDate);
        scan.dayOfState.reset();
      } else {
        last = stamp;
      }
    }
    if (connect != std::string_view::npos) {
      const std::string_view field = line.substr(connect + kConnectMark.size(), 13);
      if (const std::optional<Day> date = connectDateOf(field)) {
        noteConnectDate(scan.dayState, *date, scan.runDate);
        scan.dayOfState.reset();
      }
    }
    if (!scan.dayOfState) scan.dayOfState = dayOf(scan.dayState, scan.runDate);
    segment.day = *scan.dayOfState;
    ++scan.historyLines;
  }
  return segment;
}

/// The offset of the first "bps on " in `block` at or after `from`, or npos:
/// a "b" is rare in a log but for that text.
std::size_t nextConnectMark(std::string_view block, std::size_t from) {
  while (from < block.size()) {
    const void* found = std::memchr(block.data() + from, 'b', block.size() - from);
    if (found == nullptr) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - block.data());
    if (block.compare(at, kConnectMark.size(), kConnectMark) == 0) return at;
    from = at + 1;
  }
  return std::string_view::npos;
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
    countSegment(line, true, segmentOf(base, line, line.find(kConnectMark), scan), localLogons,
                 scan);
    return 1;
  }
  steps.enter(step::kClassifyLines);
  // The block is cut where a line counts elsewhere than the one before it:
  // on another day (at a connect line or past midnight) or past a position.
  // The connect lines are found by one search over the block, so that the
  // common line costs a look at its stamp.
  std::size_t connect = nextConnectMark(block, 0);
  std::size_t lines = 0;
  std::size_t segmentBegin = 0;
  Segment current;
  for (std::size_t begin = 0; begin < block.size();) {
    const void* end = std::memchr(block.data() + begin, '\r', block.size() - begin);
    if (end == nullptr) break;
    const auto lineEnd = static_cast<std::size_t>(static_cast<const char*>(end) - block.data());
    const std::size_t inLine = connect < lineEnd ? connect - begin : std::string_view::npos;
    const Segment segment =
        segmentOf(base + static_cast<std::int64_t>(begin),
                  std::string_view(block.data() + begin, lineEnd - begin), inLine, scan);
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
    if (connect < begin) connect = nextConnectMark(block, begin);
    ++lines;
  }
  countSegment(block.substr(segmentBegin), false, current, localLogons, scan);
  reader.consume(block.size());
  return lines;
}
