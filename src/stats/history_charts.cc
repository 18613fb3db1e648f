/*
 * Turns the history's counts into five charts whose labels, figures and titles are finished text.
 * `historyCharts` drives the rest: it reads the day rows of the range and the month rows of a
 * longer window, sums the day rows into one total, and hands these to the builders. The hour,
 * weekday and speed charts share that total, so they cover the same days as the daily chart, while
 * the monthly chart goes back 24 months wherever the range begins. The daily and monthly builders
 * find a period by its text, so the names they make must match the periods of the rows.
 */
#include "stats/history_charts.h"

#include <array>
#include <cstdio>
#include <map>

#include "display/speed_labels.h"
#include "stats/form_labels.h"

namespace {

using namespace std::chrono;

/// How many days and months the charts show when no range is given.
constexpr int kDays = 31;
constexpr int kMonths = 24;

constexpr std::array<std::string_view, 12> kMonthAbbreviations{
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A range of a single day reads as that day alone, without " to ".
std::string rangeText(ReportRange range) {
  return range.first == range.last ? isoText(range.first)
                                   : isoText(range.first) + " to " + isoText(range.last);
}

// Calls by the period's text, for lookup by name. Should a period occur twice, the later row's
// calls stand.
std::map<std::string, std::int64_t> callsByPeriod(const std::vector<PeriodRow>& rows) {
  std::map<std::string, std::int64_t> calls;
  for (const PeriodRow& row : rows) calls[row.period] = callsOf(row.counts);
  return calls;
}

/// A share in percent to one decimal, as the list beside the chart shows it.
std::string shareText(std::int64_t part, std::int64_t whole) {
  char text[16];
  // The test for 0 keeps an empty range from a division by zero and gives "0.0%"; 3 calls of 7
  // give 42.857, shown as "42.9%".
  std::snprintf(text, sizeof text, "%.1f%%",
                whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return text;
}

// A bar whose shown figure is the plain count, so that text and height come from one value.
ChartBar countBar(std::string label, std::string name, std::int64_t value, std::string group = "") {
  return {std::move(label), std::move(name), value, std::to_string(value), std::move(group)};
}

// Months count from 1 and the array from 0: December, 12, is at index 11.
std::string_view monthAbbreviation(month month) {
  return kMonthAbbreviations[static_cast<unsigned>(month) - 1];
}

// The month as yyyy-mm, "2026-03", both for titles and as the key that `monthlyCalls` looks up.
std::string monthText(year_month month) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u", static_cast<int>(month.year()),
                static_cast<unsigned>(month.month()));
  return text;
}

}  // namespace

ReportRange reportRange(const HistoryFilter& filter, Day today) {
  Day lastDay = filter.end ? *filter.end : today;
  // A begin after today with no end given would put the first day after the last; the range
  // becomes that one day instead.
  if (filter.begin && !filter.end && sys_days(*filter.begin) > sys_days(lastDay)) {
    lastDay = *filter.begin;
  }
  // Both ends count, hence one less than kDays: 31 days up to 2026-12-23 begin on 2026-11-23.
  const Day firstDay = filter.begin ? *filter.begin : Day{sys_days(lastDay) - days(kDays - 1)};
  return {firstDay, lastDay};
}

Day firstDayOfMonths(Day last) {
  // Calculated on year and month alone, so the day of `last` cannot lead to a date that does not
  // exist. The last month counts too: 23 months before December 2026 is January 2025.
  const year_month month = year_month(last.year(), last.month()) - months(kMonths - 1);
  return month / day(1);
}

ChartSeries dailyCalls(const std::vector<PeriodRow>& dayRows, ReportRange range) {
  ChartSeries series{"days", "Calls per day, " + rangeText(range), "Day", "Calls", {}, ""};
  const std::map<std::string, std::int64_t> calls = callsByPeriod(dayRows);
  // Steps through the calendar rather than the rows, so quiet days keep their place; counting in
  // sys_days carries over month ends and leap days.
  for (sys_days at = sys_days(range.first); at <= sys_days(range.last); at += days(1)) {
    const Day each(at);
    const std::string name = isoText(each);
    const auto found = calls.find(name);
    // A range from 2026-11-23 gets "Nov 2026" under its first bar and "Dec 2026" under the bar of
    // December 1.
    const bool groupBegins = series.bars.empty() || each.day() == day(1);
    series.bars.push_back(countBar(std::to_string(static_cast<unsigned>(each.day())), name,
                                   found == calls.end() ? 0 : found->second,
                                   groupBegins
                                       ? std::string(monthAbbreviation(each.month())) + " " +
                                             std::to_string(static_cast<int>(each.year()))
                                       : ""));
  }
  return series;
}

ChartSeries monthlyCalls(const std::vector<PeriodRow>& monthRows, Day last) {
  const Day first = firstDayOfMonths(last);
  const year_month firstMonth(first.year(), first.month());
  ChartSeries series{"months",
                     "Calls per month, " + monthText(firstMonth) + " to " +
                         monthText(year_month(last.year(), last.month())),
                     "Month",
                     "Calls",
                     {},
                     ""};
  const std::map<std::string, std::int64_t> calls = callsByPeriod(monthRows);
  for (int i = 0; i < kMonths; ++i) {
    const year_month month = firstMonth + months(i);
    const std::string name = monthText(month);
    const auto found = calls.find(name);
    // The first bar names its year even in mid-year: a window from July 2024 shows 2024, then 2025
    // and 2026 at their Januaries.
    const bool groupBegins = i == 0 || month.month() == January;
    series.bars.push_back(
        countBar(std::string(monthAbbreviation(month.month())), name,
                 found == calls.end() ? 0 : found->second,
                 groupBegins ? std::to_string(static_cast<int>(month.year())) : ""));
  }
  return series;
}

ChartSeries hourlyActivity(const DayCounts& counts, ReportRange range) {
  ChartSeries series{"hours", "Activity by hour, " + rangeText(range), "Hour", "Activity", {}, ""};
  for (std::size_t hour = 0; hour < counts.hour.size(); ++hour) {
    series.bars.push_back(countBar(hourLabel(hour), hourLabel(hour) + ":00", counts.hour[hour]));
  }
  return series;
}

ChartSeries weekdayCalls(const DayCounts& counts, ReportRange range) {
  ChartSeries series{"weekdays", "Calls by weekday, " + rangeText(range), "Weekday", "Calls", {},
                     ""};
  // The index is the weekday, Sunday as 0, and picks both the name and the count.
  for (std::size_t day = 0; day < counts.weekday.size(); ++day) {
    const std::string name(kWeekdayAbbreviations[day]);
    series.bars.push_back(countBar(name, name, counts.weekday[day]));
  }
  return series;
}

ChartSeries speedShares(const DayCounts& counts, ReportRange range) {
  ChartSeries series{
      "speeds", "Share of calls by speed, " + rangeText(range), "Speed (bps)", "Calls", {},
      "Share"};
  const std::int64_t calls = callsOf(counts);
  for (std::size_t speed = 0; speed < counts.speed.size(); ++speed) {
    const std::string label(kSpeedLabels[speed]);
    // Built without `countBar`, because the shown text is the share while `value` keeps the count.
    series.bars.push_back(
        {label, label, counts.speed[speed], shareText(counts.speed[speed], calls), ""});
  }
  return series;
}

std::vector<ChartSeries> historyCharts(Database& database, const HistoryFilter& filter,
                                       ReportRange range) {
  // Both queries start from a copy of the filter, so its node holds for them too; only the days
  // are replaced. These names hide the chrono types `days` and `months` in this function.
  HistoryFilter days = filter;
  days.begin = range.first;
  days.end = range.last;
  const std::vector<PeriodRow> dayRows = periodRows(database, Period::kDay, days);
  HistoryFilter months = filter;
  // Starts on the first of a month so that the oldest bar is a whole month; the newest counts only
  // up to the range's last day.
  months.begin = firstDayOfMonths(range.last);
  months.end = range.last;
  DayCounts total;
  for (const PeriodRow& row : dayRows) addCounts(total, row.counts);
  std::vector<ChartSeries> charts = {
      dailyCalls(dayRows, range),
      monthlyCalls(periodRows(database, Period::kMonth, months), range.last),
      hourlyActivity(total, range), weekdayCalls(total, range), speedShares(total, range)};
  // A chart of one node says so wherever it is shown, on the page or alone.
  if (filter.node) {
    for (ChartSeries& series : charts) series.title += ", Node " + std::to_string(*filter.node);
  }
  return charts;
}
