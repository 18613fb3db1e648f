/*
 * Computes the dashboard's figures from the history's day rows. `CallsByDay` indexes the rows by
 * ISO date, and both `headline` and `averageCalls` sum ranges of days through it. The caller
 * fetches rows from `headlineFirstDay` on, since a day missing from them counts as one without
 * calls.
 */
#include "stats/dashboard_figures.h"

#include <limits>
#include <map>

#include "days/day_counts.h"

namespace {

using namespace std::chrono;

std::string rangeText(Day first, Day last) {
  return first == last ? isoText(first) : isoText(first) + " to " + isoText(last);
}

Day daysBefore(Day day, int count) { return Day{sys_days(day) - days(count)}; }

/// The calls of each day of the rows, by their day.
class CallsByDay {
 public:
  explicit CallsByDay(const std::vector<PeriodRow>& rows) {
    // Assigns rather than adds, so of two rows with the same period the later one would count.
    for (const PeriodRow& row : rows) calls_[row.period] = callsOf(row.counts);
  }

  /// The calls of `first` to `last`, both included, saturating as the history's sums do.
  std::int64_t between(Day first, Day last) const {
    std::int64_t sum = 0;
    // Walks the calendar, not the rows, so gaps cost nothing but a failed lookup. A `first` after
    // `last` gives 0.
    for (sys_days at = sys_days(first); at <= sys_days(last); at += days(1)) {
      const auto found = calls_.find(isoText(Day{at}));
      if (found != calls_.end()) sum = saturatingSum(sum, found->second);
    }
    return sum;
  }

 private:
  std::map<std::string, std::int64_t> calls_;
};

}  // namespace

// For 2026-12-23 the candidates are 2026-12-10 and 2026-11-01, and the second is returned.
Day headlineFirstDay(Day today) {
  const Day lastMonth = (year_month(today.year(), today.month()) - months(1)) / day(1);
  const Day twoWeeks = daysBefore(today, 13);
  return sys_days(twoWeeks) < sys_days(lastMonth) ? twoWeeks : lastMonth;
}

Headline headline(const std::vector<PeriodRow>& dayRows, Day today,
                  const std::optional<PeriodRow>& busiest) {
  const CallsByDay calls(dayRows);
  const Day yesterday = daysBefore(today, 1);
  Headline made;
  made.figures.push_back({"Today", isoText(today), calls.between(today, today),
                          calls.between(yesterday, yesterday), "yesterday"});
  const Day dayBefore = daysBefore(today, 2);
  made.figures.push_back({"Yesterday", isoText(yesterday), calls.between(yesterday, yesterday),
                          calls.between(dayBefore, dayBefore), "the day before"});
  // Both ends are counted, so 6 days back makes 7 days. The 7 before them are those 13 to 7 days
  // back.
  const Day weekBegins = daysBefore(today, 6);
  made.figures.push_back(
      {"Last 7 days", rangeText(weekBegins, today), calls.between(weekBegins, today),
       calls.between(daysBefore(today, 13), daysBefore(today, 7)), "the 7 days before"});
  // This month so far against as many days of last month (all of it, when
  // it is shorter).
  const year_month month(today.year(), today.month());
  const Day monthBegins = month / day(1);
  const year_month previous = month - months(1);
  const unsigned lastOfPrevious = static_cast<unsigned>((previous / last).day());
  // On 2027-03-31 this is min(31, 28) = 28, which compares with 2027-02-01 to 2027-02-28. Without
  // the limit, `previousEnds` would be a February 31, which is no valid date.
  const unsigned sameDays = std::min(static_cast<unsigned>(today.day()), lastOfPrevious);
  const Day previousBegins = previous / day(1);
  const Day previousEnds = previous / day(sameDays);
  made.figures.push_back(
      {"This month", rangeText(monthBegins, today), calls.between(monthBegins, today),
       calls.between(previousBegins, previousEnds), rangeText(previousBegins, previousEnds)});
  // A busiest row whose calls are 0 gives no best day.
  if (busiest && callsOf(busiest->counts) > 0) {
    made.best = BestDay{busiest->period, callsOf(busiest->counts)};
  }
  return made;
}

std::string changeText(std::int64_t calls, std::int64_t callsBefore) {
  // A damaged history may hold any count: a difference past the counts'
  // range stays at its end.
  std::int64_t difference = 0;
  // The subtraction can only overflow when the signs differ, so comparing the two values tells at
  // which end the difference left the range.
  if (__builtin_sub_overflow(calls, callsBefore, &difference)) {
    difference = calls > callsBefore ? kLargestCount : std::numeric_limits<std::int64_t>::min();
  }
  return difference > 0 ? "+" + std::to_string(difference) : std::to_string(difference);
}

double averageCalls(const std::vector<PeriodRow>& dayRows, Day first, Day last) {
  // Also keeps the divisor below at 1 or more: a `last` one day before `first` would make it 0.
  if (sys_days(last) < sys_days(first)) return 0;
  const int count = (sys_days(last) - sys_days(first)).count() + 1;
  return static_cast<double>(CallsByDay(dayRows).between(first, last)) / count;
}
