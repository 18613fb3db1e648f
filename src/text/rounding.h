#pragma once

#include <cmath>

/// `value` rounded to the nearest whole number, halves away from zero: what
/// C's round() is to give, computed here, since one C library's round()
/// takes 0.49999997 to 1 and a display field would show a count too many.
/// The difference from the whole part is exact, so no sum can round up.
inline double roundedToWhole(double value) {
  const double whole = std::trunc(value);
  return std::fabs(value - whole) >= 0.5 ? whole + std::copysign(1.0, value) : whole;
}
