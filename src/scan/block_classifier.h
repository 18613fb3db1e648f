#pragma once

#include <cstddef>
#include <string_view>

#include "records/records.h"
#include "scan/classifier.h"
#include "scan/day_cut.h"

/// How far `classifyLines` went.
struct ClassifiedLines {
  std::size_t bytes = 0;  ///< the bytes of the lines classified, line ends included
  std::size_t lines = 0;
  /// The last line classified began the date range (as `classifyLine` says).
  bool beganDateRange = false;
};

/// Classifies the lines of a block of bytes as `classifyLine` would one by
/// one, in order, with all texts found in one pass over the block. A line
/// ends at each carriage return, and one line feed right after it belongs to
/// its end; any other byte is text. What follows the last carriage return is
/// not read. Stops after a line that began the date range, so that the caller
/// stamps the start date before going on.
ClassifiedLines classifyLines(std::string_view block, const LocalLogonClasses& localLogons,
                              RunTotals& totals, NodeTallies& tallies);

/// `classifyLines` for the history too: hands `cut` the counts of the lines
/// of each day as a line that `cut` says begins another day comes, and of
/// the last day's lines at the end.
ClassifiedLines classifyLinesByDay(std::string_view block, const LocalLogonClasses& localLogons,
                                   RunTotals& totals, NodeTallies& tallies, DayCut& cut);
