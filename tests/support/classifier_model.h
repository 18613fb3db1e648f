#pragma once

#include <string_view>

#include "records/records.h"

/// A model of the log line classifier, written out step by step the way the
/// rules are put, with plain searches and none of the classifiers' tables,
/// anchors or passes: both classifiers must agree with it. `options` is the
/// configuration's option line, of which only the digits 0, 1 and 2 count.
/// Returns true when the line began the date range (`fromDate` was taken from
/// it), as `classifyLine` does.
bool modelClassifyLine(std::string_view line, std::string_view options, RunTotals& totals,
                       NodeTallies& tallies);
