// Adds a generated history of a busy board to a TALLIX.DB, through the
// history's own store (each page with its checksum, as a run writes it):
// every day of YEARS years up to LAST_DAY on each of NODES nodes, the same
// counts every time. bench/history_queries.sh times tallix-stats on it.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "days/day_columns.h"
#include "history/open_history.h"

namespace {

/// A node's day: calls in a few speed classes, spread over the weekday and
/// the hours, and the counters a busy board has.
DayCounts dayOfNode(std::uint64_t& seed, Day day) {
  const auto next = [&seed](std::int64_t below) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::int64_t>((seed >> 33) % static_cast<std::uint64_t>(below));
  };
  DayCounts counts;
  const std::int64_t calls = 1 + next(40);
  for (std::int64_t call = 0; call < calls; ++call) {
    ++counts.speed[static_cast<std::size_t>(6 + next(6))];
    ++counts.hour[static_cast<std::size_t>(next(24))];
  }
  counts.weekday[std::chrono::weekday(std::chrono::sys_days(day)).c_encoding()] = calls;
  counts.newUsers = next(3);
  counts.messages = next(4 * calls);
  counts.uploads = next(calls);
  counts.downloads = next(3 * calls);
  counts.doors = next(2 * calls);
  counts.minutesLogged = calls * (5 + next(40));
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s TALLIX.DB YEARS NODES LAST_DAY\n", argv[0]);
    return 2;
  }
  const int years = std::atoi(argv[2]);
  const int nodes = std::atoi(argv[3]);
  const std::optional<Day> last = dayOfIsoText(argv[4]);
  if (years < 1 || nodes < 1 || nodes > 255 || !last) {
    std::fprintf(stderr, "%s: YEARS from 1, NODES 1 to 255, LAST_DAY as YYYY-MM-DD\n", argv[0]);
    return 2;
  }
  const std::chrono::sys_days end(*last);
  // The day YEARS years before LAST_DAY is the day before the first.
  const std::chrono::sys_days first(Day{last->year() - std::chrono::years{years}, last->month(),
                                        std::min(last->day(), std::chrono::day{28})});
  try {
    PosixFileSystem files;
    HistoryStore store = openHistory(argv[1], files, std::string(argv[4]) + " 23:59:00").store;
    std::uint64_t seed = 1;
    for (int node = 1; node <= nodes; ++node) {
      DaysCounted days;
      for (std::chrono::sys_days each = first + std::chrono::days{1}; each <= end;
           each += std::chrono::days{1}) {
        days[Day(each)] = dayOfNode(seed, Day(each));
      }
      store.begin();
      store.addToDays(node, days);
      store.commit();
    }
  } catch (const DatabaseError& error) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.reason.c_str());
    return 1;
  }
  return 0;
}
