#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/records.h"
#include "state/record_codec.h"

/// What tallix-stats shows of a state file: the header's dates, the totals a
/// scan run loads from it (the figures of the display file) and every node's
/// record.

struct NodeFigures {
  int node = 0;
  NodeRecord record;
};

struct StateFigures {
  /// The header's texts without their padding.
  std::string startDate;
  std::string startTime;
  std::string lastRunDate;
  std::string lastRunTime;
  RunTotals totals;
  float totalCalls = 0;
  /// Minutes from the start of the statistics to the last run, the moment the
  /// display file was written.
  float elapsedMinutes = 0;
  float usagePercentage = 0;
  std::vector<NodeFigures> nodes;
};

/// The figures of the state file `bytes`, over nodes 1 to `nodeCount` (records
/// the file does not hold read as zeros, as a run reads them), or over every
/// node record the file holds (at most 255) when no count is given.
/// Throws `StatsError` when the bytes are not a state file: not a whole number
/// of 132-byte records, fewer than 2 records, or a header TALLIX did not
/// write.
StateFigures stateFigures(std::string_view bytes, std::optional<int> nodeCount);
