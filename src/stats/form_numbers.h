#pragma once

#include <cmath>
#include <string>

/// Figures as every form of the report shows them.

/// A count: whole in memory (a sum of 16-bit fields), shown without a fraction.
inline long long wholeCount(float count) { return std::llround(count); }

/// A value with a fraction (the usage percentage) as the console shows it: to
/// 7 significant digits, without the number item's sign blank ("45.33333").
std::string shownText(float value);

/// The same figure as a number, for JSON.
double shownValue(float value);

/// A share in percent as the tables show it: two decimals and the sign
/// ("5.40 %"), where the console's figure would read "5.403348E-02".
std::string percentText(double percent);
