#pragma once

#include <string>

#include "stats/state_figures.h"

/// The state file's figures as one JSON document, ended by a line end: field names in
/// snake_case, counts as numbers, dates as the file holds them and in ISO 8601
/// where they read as dates (null where they do not).
std::string stateJson(const StateFigures& figures);
