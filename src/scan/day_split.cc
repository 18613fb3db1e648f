#include "scan/day_split.h"

#include <algorithm>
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
      // Calls of one day follow each other: a date field like the last one
      // sets the day it set.
      if (field != scan.lastConnectField || !scan.dayState.day) {
        scan.lastConnectField.assign(field);
        scan.lastConnectDate = connectDateOf(field);
      }
      if (scan.lastConnectDate &&
          scan.dayState.day != std::min(*scan.lastConnectDate, scan.runDate)) {
        noteConnectDate(scan.dayState, *scan.lastConnectDate, scan.runDate);
        scan.dayOfState.reset();
      }
    }
    if (!scan.dayOfState) scan.dayOfState = dayOf(scan.dayState, scan.runDate);
    segment.day = *scan.dayOfState;
    ++scan.historyLines;
  }
  return segment;
}

/// Places each line of a block in its segment as the block classifier comes
/// to it, and cuts before a line whose segment differs.
class DayCut final : public LineCut {
 public:
  DayCut(TwoStoreScan& scan, const char* blockData, std::int64_t base)
      : scan_(scan), blockData_(blockData), base_(base) {}

  /// The segment of `line`, with the day rule moved past it. Every line is
  /// placed once: a line cut before is placed already when it is come to again.
  Segment place(std::string_view line, std::size_t connect) {
    placed_ = line.data();
    return segmentOf(base_ + (line.data() - blockData_), line, connect, scan_);
  }

  bool cutsBefore(std::string_view line, bool connectText) override {
    if (line.data() == placed_) return false;
    const Segment segment = place(line, connectText ? line.find(kConnectMark) : line.npos);
    if (segment == current) return false;
    next = segment;
    cut = true;
    return true;
  }

  Segment current;
  Segment next;
  bool cut = false;

 private:
  TwoStoreScan& scan_;
  const char* blockData_;
  std::int64_t base_;
  const char* placed_ = nullptr;
};

/// Counts the plain lines of `block`, which begins at `base`, segment by
/// segment, cut where a line counts elsewhere than the one before it: on
/// another day (at a connect line or past midnight) or past a position.
std::size_t countBlock(std::string_view block, std::int64_t base,
                       const LocalLogonClasses& localLogons, TwoStoreScan& scan) {
  DayCut cut(scan, block.data(), base);
  const void* firstEnd = std::memchr(block.data(), '\r', block.size());
  if (firstEnd == nullptr) return 0;
  const std::string_view first(
      block.data(), static_cast<std::size_t>(static_cast<const char*>(firstEnd) - block.data()));
  cut.current = cut.place(first, first.find(kConnectMark));
  std::size_t lines = 0;
  std::string_view rest = block;
  while (!rest.empty()) {
    const Segment& segment = cut.current;
    RunTotals scratch;
    NodeTallies scratchTallies;
    scratch.fromDate = kSettledStart;
    RunTotals& totals = segment.inState ? scan.totals : scratch;
    NodeTallies& tallies = segment.inState ? scan.tallies : scratchTallies;
    const RunTotals before = segment.inHistory ? totals : RunTotals{};
    const ClassifiedLines done = classifyLinesCut(rest, localLogons, totals, tallies, cut);
    lines += done.lines;
    if (done.beganDateRange && segment.inState) {
      if (std::string date = startDateOf(scan.totals.fromDate); !date.empty()) {
        scan.startDate = date;
      }
    }
    if (segment.inHistory) addCounts(scan.days[segment.day], countsAdded(totals, before));
    // A stop right at the first line (after a line that began the date
    // range) counts nothing: that line goes on in its own segment.
    if (done.bytes == 0 && !cut.cut) break;
    rest.remove_prefix(done.bytes);
    if (cut.cut) {
      cut.current = cut.next;
      cut.cut = false;
    }
  }
  return lines;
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
  const std::size_t lines = countBlock(block, base, localLogons, scan);
  reader.consume(block.size());
  return lines;
}
