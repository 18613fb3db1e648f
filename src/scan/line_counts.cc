#include "scan/line_counts.h"

#include <cmath>

void addOnes(float& total, std::uint32_t count) {
  // No one added leaves even the sign of a zero.
  if (count == 0) return;
  // Whole numbers up to 2^24 are exact singles: there every one added is
  // exact, and so is their sum added at once.
  constexpr double kExactLimit = 0x1p24;
  const double sum = static_cast<double>(total) + count;
  if (total >= -kExactLimit && sum <= kExactLimit && total == std::trunc(total)) {
    total = static_cast<float>(sum);
    return;
  }
  // Elsewhere a one may round away, or round up once and then away.
  for (; count > 0; --count) {
    const float next = total + 1;
    if (next == total) return;
    total = next;
  }
}

namespace {

template <std::size_t N, std::size_t M>
void addEach(const std::array<std::uint32_t, M>& counts, std::array<float, N>& totals,
             std::array<float, N>& tallies) {
  static_assert(N <= M);
  // A single line's counts are mostly none: skipped here, they cost little,
  // a whole array at once where it has none.
  std::uint32_t any = 0;
  for (std::size_t i = 0; i < N; ++i) any |= counts[i];
  if (any == 0) return;
  for (std::size_t i = 0; i < N; ++i) {
    if (counts[i] == 0) continue;
    addOnes(totals[i], counts[i]);
    addOnes(tallies[i], counts[i]);
  }
}

}  // namespace

void addCounts(const LineCounts& counts, RunTotals& totals, NodeTallies& tallies) {
  addEach(counts.speed, totals.speed, tallies.speed);
  addEach(counts.weekday, totals.weekday, tallies.weekday);
  addEach(counts.hour, totals.hour, tallies.hour);
  for (std::size_t c = 0; c < kCounterCount; ++c) {
    addOnes(totals.*kLineKinds[c].counter, counts.counters[c]);
  }
  if (counts.hasToDate) totals.toDate = counts.toDate;
}
