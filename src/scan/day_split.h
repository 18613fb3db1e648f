#pragma once

#include <cstdint>
#include <string>

#include "errors/step_scope.h"
#include "records/records.h"
#include "scan/classifier.h"
#include "scan/day_cut.h"
#include "text/line_reader.h"

/// A log read for two stores at once: TALLIX.DAT counts the lines that begin
/// at or past its position, the history those at or past its own, each by
/// the day the day rule gives it. Most lines count in both; the two positions
/// differ only after a run was cut off between the stores, a reset of
/// TALLIX.DAT alone, or a history lost or begun anew. A history behind
/// TALLIX.DAT reads up to it first on its own (`countNextLinesForHistoryBefore`),
/// so that TALLIX.DAT reads from its own position as it would without one.
struct TwoStoreScan {
  /// The 0-based offsets of the first byte each store has not counted.
  std::int64_t stateFrom = 0;
  std::int64_t historyFrom = 0;
  /// TALLIX.DAT's side: what the scan adds to.
  RunTotals& totals;
  NodeTallies& tallies;
  /// The history's side: the day rule, moved past every line it counts, and
  /// the days those lines made.
  DayCut days;
  /// The start of the statistics (mm-dd-yyyy) the latest line that began
  /// TALLIX.DAT's date range gave; empty when none did.
  std::string startDate = {};
  std::int64_t historyLines = 0;
};

/// Reads and counts what comes next in `reader`, which is not at its end (the
/// buffered plain lines, or the one line that needs the special rules), into
/// the stores whose positions the lines are at or past. Returns the lines read.
std::size_t countNextLinesInBoth(LineReader& reader, const LocalLogonClasses& localLogons,
                                 TwoStoreScan& scan, StepScope& steps);

/// Reads and counts, into the history alone, what comes next in `reader` of
/// the lines that begin before the 0-based offset `until`; `reader` is not at
/// its end and stands before `until`. A line that begins before `until` and
/// ends past it counts whole. Returns the lines read.
std::size_t countNextLinesForHistoryBefore(LineReader& reader, std::int64_t until,
                                           const LocalLogonClasses& localLogons, TwoStoreScan& scan,
                                           StepScope& steps);
