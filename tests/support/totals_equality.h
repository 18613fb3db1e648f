#pragma once

#include <ostream>

#include "records/records.h"

// The run's totals and a node's tallies compared in tests, and printed when
// they differ. Equal means alike to the bit: two ways of counting the same
// lines make the same additions in the same order, so even a zero's sign and
// the last bit of the minutes tell.

bool operator==(const RunTotals& a, const RunTotals& b);
bool operator==(const NodeTallies& a, const NodeTallies& b);

/// For GoogleTest: every count (exactly), then the date range.
void PrintTo(const RunTotals& totals, std::ostream* out);
void PrintTo(const NodeTallies& tallies, std::ostream* out);
