/*
 * Folds a stored node record into the running totals: counts accumulate from call to call, while
 * node 1's common fields are assigned.
 */
#include "state/record_totals.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int kCommonTotalsNode = 1;

template <std::size_t N>
void addStoredCounts(std::array<float, N>& totals, const std::array<std::int16_t, N>& stored) {
  // The sum is a float, so several nodes together may exceed the 16-bit range of a single field.
  for (std::size_t i = 0; i < N; ++i) totals[i] += stored[i];
}

}  // namespace

void addNodeRecord(RunTotals& totals, int node, const NodeRecord& record) {
  addStoredCounts(totals.speed, record.speed);
  addStoredCounts(totals.weekday, record.weekday);
  addStoredCounts(totals.hour, record.hour);
  // Other nodes' common fields must not overwrite node 1's.
  if (node != kCommonTotalsNode) return;
  const CommonTotals& common = record.common;
  totals.fromDate = common.fromDate;
  totals.toDate = common.toDate;
  totals.doors = common.doors;
  totals.newUsers = common.newUsers;
  totals.uploads = common.uploads;
  totals.downloads = common.downloads;
  totals.messages = common.messages;
  totals.minutesLogged = common.minutesLogged;
}
