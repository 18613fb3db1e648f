#pragma once

#include <string>
#include <vector>

#include "history/history_queries.h"

/// The history's events as tallix-stats shows them, oldest first.

/// A grid for a terminal: when, what, the node, the detail, and what a run
/// read over all its nodes.
std::string eventTable(const HistoryFilter& filter, const std::vector<HistoryEvent>& events);

/// {"json_version": 1, "node": ..., "begin": ..., "end": ..., "events": [...]},
/// each run with what it read node by node.
std::string eventJson(const HistoryFilter& filter, const std::vector<HistoryEvent>& events);

/// A header row and one row per event, a run's reads summed.
std::string eventCsv(const std::vector<HistoryEvent>& events);
