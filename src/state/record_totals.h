#pragma once

#include "records/records.h"
#include "state/record_codec.h"

/// Adds node `node`'s stored record to `totals` as a scan run loads it: its
/// speed, weekday and hour counts are added; node 1's record also brings the
/// common totals (date range and counters), which replace those in `totals`.
void addNodeRecord(RunTotals& totals, int node, const NodeRecord& record);
