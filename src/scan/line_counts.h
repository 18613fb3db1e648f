#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "records/records.h"
#include "scan/line_kinds.h"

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
  /// The hours, then as many places for the lines that count in none, from
  /// `kNoActivityHour` on.
  std::array<std::uint32_t, 2 * kNoActivityHour> hour{};
  /// Counter c counts in `kLineKinds[c].counter`.
  std::array<std::uint32_t, kCounterCount> counters{};
  /// The date field of the latest connect line, when `hasToDate`: only the
  /// last one of a run of lines stays, so it is copied once.
  std::string_view toDate;
  bool hasToDate = false;
  /// The minutes the lines added to the totals, each line's rounded to a
  /// whole number: what the history keeps of them.
  std::int64_t wholeMinutes = 0;
};

/// Adds the counts of `more` to `counts`, as if their lines had been gathered
/// in it: the later date field stays.
inline void gatherCounts(LineCounts& counts, const LineCounts& more) {
  for (std::size_t i = 0; i < counts.speed.size(); ++i) counts.speed[i] += more.speed[i];
  for (std::size_t i = 0; i < counts.weekday.size(); ++i) counts.weekday[i] += more.weekday[i];
  for (std::size_t i = 0; i < counts.hour.size(); ++i) counts.hour[i] += more.hour[i];
  for (std::size_t c = 0; c < counts.counters.size(); ++c) counts.counters[c] += more.counters[c];
  if (more.hasToDate) {
    counts.toDate = more.toDate;
    counts.hasToDate = true;
  }
  counts.wholeMinutes += more.wholeMinutes;
}

/// Clears `counts` for the lines that come next: a field at a time, which
/// costs less than a copy of an empty one where it is done at every other
/// line.
inline void clearCounts(LineCounts& counts) {
  counts.speed.fill(0);
  counts.weekday.fill(0);
  counts.hour.fill(0);
  counts.counters.fill(0);
  counts.hasToDate = false;
  counts.wholeMinutes = 0;
}

/// Adds `count` ones to `total` with the result of adding them one at a time.
void addOnes(float& total, std::uint32_t count);

/// Adds what `counts` gathered to `totals` and `tallies` (and its date field
/// to the totals' date range), while the lines it came from are still there.
void addCounts(const LineCounts& counts, RunTotals& totals, NodeTallies& tallies);

/// The ones of a single line added straight to the totals: for one line,
/// gathering them in `LineCounts` first (clearing it, looking over it) costs
/// more than it spares. Adding a one at a time is what `addOnes` gives.
struct DirectCounts {
  RunTotals& totals;
  NodeTallies& tallies;
};

// A line's ones, gathered or added directly: the same calls for both.
inline void countSpeed(LineCounts& counts, std::size_t index) { ++counts.speed[index]; }
inline void countSpeed(DirectCounts& counts, std::size_t index) {
  counts.totals.speed[index] += 1;
  counts.tallies.speed[index] += 1;
}
inline void countWeekday(LineCounts& counts, std::size_t day) { ++counts.weekday[day]; }
inline void countWeekday(DirectCounts& counts, std::size_t day) {
  counts.totals.weekday[day] += 1;
  counts.tallies.weekday[day] += 1;
}
/// `hour` may be `kNoActivityHour` or more: no hour.
inline void countHour(LineCounts& counts, std::size_t hour) { ++counts.hour[hour]; }
inline void countHour(DirectCounts& counts, std::size_t hour) {
  if (hour >= kNoActivityHour) return;
  counts.totals.hour[hour] += 1;
  counts.tallies.hour[hour] += 1;
}

/// Minutes a line added to the totals (already there: they are no ones).
/// Past 2^53 minutes (far beyond any life) a line holds no measure a whole
/// count could keep: it adds none to the history.
inline std::int64_t wholeMinutesOf(float added) {
  if (!(std::fabs(added) < 0x1p53f)) return 0;
  // Minutes are whole numbers but for a rare few.
  const auto whole = static_cast<std::int64_t>(added);
  return static_cast<float>(whole) == added ? whole : std::llround(added);
}
inline void countMinutes(LineCounts& counts, float added) {
  counts.wholeMinutes += wholeMinutesOf(added);
}
inline void countMinutes(DirectCounts&, float) {}

/// The date field of a connect line, the latest one so far.
inline void noteToDate(LineCounts& counts, std::string_view dateField) {
  counts.toDate = dateField;
  counts.hasToDate = true;
}
inline void noteToDate(DirectCounts& counts, std::string_view dateField) {
  counts.totals.toDate = dateField;
}

/// Adds one to each counter of `held` (a set of kinds: the counters' bits).
inline void countRunOnes(LineCounts& counts, KindSet held) {
  for (std::size_t c = 0; c < kCounterCount; ++c) counts.counters[c] += held >> c & 1;
}
inline void countRunOnes(DirectCounts& counts, KindSet held) {
  // No one added leaves a total as it is, even the sign of a zero.
  for (std::size_t c = 0; c < kCounterCount; ++c) {
    if ((held >> c & 1) != 0) counts.totals.*kLineKinds[c].counter += 1;
  }
}
