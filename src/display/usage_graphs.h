#pragma once

#include <array>
#include <span>
#include <string>

#include "records/records.h"

/// The three bar charts between the graph header and the axis line of the
/// display file: calls by hour, calls by weekday, and the busy column of the
/// usage percentage. Each is ten rows high; row 1 is the bottom row.

inline constexpr int kGraphRows = 10;

/// The cells a bar is drawn with (code page 437).
inline constexpr char kBlankCell = ' ';
inline constexpr char kFullBlock = '\xDB';
inline constexpr char kHalfBlock = '\xDC';

/// The count one row of a graph stands for: at least 1, and enough that the
/// largest count fits in ten rows, give or take the half block of row 10.
float graphScale(std::span<const float> counts);

/// The cell of a bar of `count` in `row` (1 to 10) of a graph of `scale`.
char graphCell(float count, float scale, int row);

/// The busy column's cell in `row`: each row stands for 10 percent.
char busyCell(float percentage, int row);

/// A row label of 1000 or more in three characters: two significant digits
/// and the unit's letter, K, M, G or T ("1K0", "1K5", "12K", ".3M", "8M4");
/// empty for a label below 1000, which is written as a number.
std::string compactRowLabel(float label);

/// Appends the ten graph rows, top row first, each ended by CR LF. The
/// percentage is written once, just above the top of the busy bar: from 99.5
/// on in three digits in the place of "##%" ("100", at most "999"), so that
/// every row keeps the box's width.
void writeUsageGraphs(std::string& out, const RunTotals& totals, float percentage);
