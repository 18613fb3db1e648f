#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "days/day.h"
#include "history/history_queries.h"

/// The figures a sysop looks at first: the calls of today, yesterday, the
/// last 7 days and this month, each beside the calls of the period before
/// it, and the best day the history holds.

struct HeadlineFigure {
  std::string label;   ///< "Today", "Yesterday", "Last 7 days", "This month"
  std::string period;  ///< the days counted: "2026-12-23", "2026-12-17 to 2026-12-23"
  std::int64_t calls = 0;
  /// The calls of the period before, and what it was: "the day before",
  /// "the 7 days before", "2026-11-01 to 2026-11-23".
  std::int64_t callsBefore = 0;
  std::string before;

  bool operator==(const HeadlineFigure&) const = default;
};

/// The busiest day of the history and its calls.
struct BestDay {
  std::string day;
  std::int64_t calls = 0;

  bool operator==(const BestDay&) const = default;
};

struct Headline {
  std::vector<HeadlineFigure> figures;
  std::optional<BestDay> best;  ///< none in a history without a call
};

/// The first day whose rows the headline needs: the first of last month, or
/// 13 days before `today` (two weeks) when that is earlier.
Day headlineFirstDay(Day today);

/// The headline of `dayRows` (days from `headlineFirstDay` to `today`; days
/// without a row had no calls) and the history's busiest day (`busiest`, the
/// first row of `busiestDays`, if any).
Headline headline(const std::vector<PeriodRow>& dayRows, Day today,
                  const std::optional<PeriodRow>& busiest);

/// A change as the page shows it beside its figure: "+3", "-2", "0".
std::string changeText(std::int64_t calls, std::int64_t callsBefore);

/// The average calls a day over the days `first` to `last` of `dayRows`
/// (0 when `last` is before `first`).
double averageCalls(const std::vector<PeriodRow>& dayRows, Day first, Day last);
