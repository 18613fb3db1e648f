#pragma once

#include <array>
#include <cstdint>

#include "records/records.h"

// The counts a line adds are all ones added to single-precision totals. A run
// of lines gathers them as integers first and adds each once: fewer float
// additions, and no branch on whether a line counts (it adds 0 or 1). The
// minutes are no count and go to the totals line by line, in order.

/// Where a line with no hour of activity counts in `LineCounts::hour`: nowhere.
inline constexpr std::size_t kNoActivityHour = 24;

/// Ones gathered for the totals; speed, weekday and hour count in both the
/// run's totals and the node's tallies.
struct LineCounts {
  std::array<std::uint32_t, std::tuple_size_v<decltype(RunTotals::speed)>> speed{};
  std::array<std::uint32_t, std::tuple_size_v<decltype(RunTotals::weekday)>> weekday{};
  /// One more than the hours: the last is `kNoActivityHour`.
  std::array<std::uint32_t, std::tuple_size_v<decltype(RunTotals::hour)> + 1> hour{};
  std::uint32_t doors = 0;
  std::uint32_t newUsers = 0;
  std::uint32_t uploads = 0;
  std::uint32_t downloads = 0;
  std::uint32_t messages = 0;
};

/// Adds `count` ones to `total` with the result of adding them one at a time.
void addOnes(float& total, std::uint32_t count);

/// Adds what `counts` gathered to `totals` and `tallies`.
void addCounts(const LineCounts& counts, RunTotals& totals, NodeTallies& tallies);
