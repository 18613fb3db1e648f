#pragma once

#include <string>

#include "stats/state_figures.h"

/// The state file's figures as CSV: a header row, one row per node, then the totals row
/// (node "total"). The whole-BBS figures (total calls, the six counters, the
/// usage percentage) stand only in the totals row; a node row leaves them
/// empty, as the totals row leaves the log length and read position.
std::string stateCsv(const StateFigures& figures);
