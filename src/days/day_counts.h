#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>

#include "days/day.h"

/// What one node's log held on one day, counted by the classifier's rules,
/// in counts that do not saturate. Each count is a column of the history's
/// days, listed in kDayColumns (day_columns.h), which the build holds to
/// these fields.
struct DayCounts {
  /// Calls of speed classes 1 to 12 (local logons in the classes the options
  /// choose), in the order of the display file's rows.
  std::array<std::int64_t, 12> speed{};
  /// Calls by weekday, Sunday first.
  std::array<std::int64_t, 7> weekday{};
  /// Activity by hour, from 00.
  std::array<std::int64_t, 24> hour{};
  std::int64_t newUsers = 0;
  std::int64_t messages = 0;
  std::int64_t uploads = 0;
  std::int64_t downloads = 0;
  std::int64_t doors = 0;
  std::int64_t minutesLogged = 0;

  bool operator==(const DayCounts&) const = default;
};

/// The largest count: a sum that would pass it stays at it.
inline constexpr std::int64_t kLargestCount = std::numeric_limits<std::int64_t>::max();

/// `a` + `b`, exact while it lies within the counts' range, otherwise the
/// end of the range it passed (a damaged or crafted history may hold any
/// count).
std::int64_t saturatingSum(std::int64_t a, std::int64_t b);

/// All calls: the sum of the speed classes, as the display file's total.
std::int64_t callsOf(const DayCounts& counts);

/// Adds `more` to `counts`, count by count, each sum saturating.
void addCounts(DayCounts& counts, const DayCounts& more);

/// Whether any count, or the calls, stands at the largest count: a sum that
/// saturated, which a form says it shows as that.
bool reachesLargestCount(const DayCounts& counts);

/// Days of one node's log and what each held, in date order.
using DaysCounted = std::map<Day, DayCounts>;
