#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "days/day.h"
#include "days/day_counts.h"
#include "days/day_rule.h"
#include "errors/step_scope.h"
#include "errors/steps.h"
#include "platform/files.h"
#include "records/records.h"
#include "scan/classifier.h"
#include "scan/day_cut.h"
#include "scan/day_split.h"
#include "text/line_reader.h"

/// What counting a log's new lines gave, by one pass or in pieces.
struct LinesCounted {
  RunTotals totals;
  NodeTallies tallies;
  std::string startDate;
  DaysCounted days;
  DayState dayState;
  std::int64_t lines = 0;
  /// Where the reader stood once it found no more lines: where TALLIX.DAT's
  /// position and the history's mark go.
  std::int64_t end = 0;
};

/// The lines of `log` from the line start `begin` in one pass, as a node's
/// scan counts them into `entering` (and into the history from `mark`, when
/// `forHistory`): what the pieces of the same lines are held to.
inline LinesCounted countInOnePass(InputFile& log, std::int64_t begin, const RunTotals& entering,
                                   const DayState& mark, Day runDate, bool forHistory,
                                   const LocalLogonClasses& localLogons) {
  LinesCounted counted;
  counted.totals = entering;
  TwoStoreScan both{.stateFrom = begin,
                    .historyFrom = forHistory ? begin : std::numeric_limits<std::int64_t>::max(),
                    .totals = counted.totals,
                    .tallies = counted.tallies,
                    .days = DayCut(mark, runDate)};
  StepScope steps(step::kReadLogLine);
  LineReader reader(log, begin, LineReader::LastLine::kLeftUnread);
  while (!reader.atEnd()) {
    counted.lines +=
        static_cast<std::int64_t>(countNextLinesInBoth(reader, localLogons, both, steps));
  }
  // Past the line feed of a line end whose carriage return ended a read.
  counted.end = reader.offset();
  counted.startDate = both.startDate;
  counted.dayState = both.days.state();
  counted.days = both.days.takeDays();
  return counted;
}
