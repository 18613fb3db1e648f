#pragma once

#include <memory>
#include <string>
#include <vector>

#include "history/history_queries.h"
#include "stats/text_grid.h"
#include "stats/text_output.h"

/// The history's events as tallix-stats shows them, oldest first. Each form
/// takes the events one at a time and writes each as it comes, so that a
/// history of any number of events costs the memory of one.

class EventForm {
 public:
  virtual ~EventForm() = default;
  /// Writes the next event.
  virtual void add(const HistoryEvent& event) = 0;
  /// Writes what follows the last event, and hands everything on.
  virtual void finish() = 0;
};

/// The table's columns, as wide as their widest cell: measured over the
/// same events before the table is written.
class EventTableWidths {
 public:
  EventTableWidths();
  void add(const HistoryEvent& event);
  const GridWidths& widths() const { return widths_; }

 private:
  GridWidths widths_;
};

/// A grid for a terminal: when, what, the node, the detail, and what a run
/// read over all its nodes.
std::unique_ptr<EventForm> eventTableForm(const HistoryFilter& filter, GridWidths widths,
                                          TextOutput& output);

/// {"json_version": 1, "node": ..., "begin": ..., "end": ..., "events": [...]},
/// each run with what it read node by node.
std::unique_ptr<EventForm> eventJsonForm(const HistoryFilter& filter, TextOutput& output);

/// A header row and one row per event, a run's reads summed.
std::unique_ptr<EventForm> eventCsvForm(TextOutput& output);
