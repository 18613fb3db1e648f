#pragma once

#include <string>

#include "stats/state_figures.h"

/// The state file's figures as text for a terminal: the dates, the totals, then one table
/// each of positions, calls by speed, calls by weekday and activity by hour,
/// a row per node and one for all nodes. Columns are as wide as their widest
/// figure, so the tables fit 80 columns while the counts have five digits.
std::string stateTable(const StateFigures& figures);
