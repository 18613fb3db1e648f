/*
 * Sums and merges the per-day counts of a log; addCounts works field by field, so a field added to
 * DayCounts needs its own line there or merging drops it.
 */
#include "history/day_counts.h"

#include <numeric>

namespace {

template <std::size_t size>
void addEach(std::array<std::int64_t, size>& counts, const std::array<std::int64_t, size>& more) {
  for (std::size_t i = 0; i < size; ++i) counts[i] += more[i];
}

}  // namespace

std::int64_t callsOf(const DayCounts& counts) {
  // The 64-bit start value makes the whole sum 64-bit.
  return std::accumulate(counts.speed.begin(), counts.speed.end(), std::int64_t{0});
}

void addCounts(DayCounts& counts, const DayCounts& more) {
  addEach(counts.speed, more.speed);
  addEach(counts.weekday, more.weekday);
  addEach(counts.hour, more.hour);
  counts.newUsers += more.newUsers;
  counts.messages += more.messages;
  counts.uploads += more.uploads;
  counts.downloads += more.downloads;
  counts.doors += more.doors;
  counts.minutesLogged += more.minutesLogged;
}
