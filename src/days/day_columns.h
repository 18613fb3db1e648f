#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "days/day_counts.h"
#include "records/records.h"

// The columns of the history's days, in one table. The schema's layout and
// its steps, the store's statements, the queries and tallix-stats' JSON, CSV
// and table of periods are all made from it, in its order, so that a new
// count of a day is a new entry here (with the layout version that adds it),
// its field in `DayCounts` and its line in tallix.db(5); the build and the
// tests name whatever else is missing.

/// The arrays of `DayCounts` and its single counts. The arrays are the
/// display file's rows and graphs and never grow; a new count is a counter.
enum class CountGroup : std::uint8_t {
  kSpeed,    ///< `DayCounts::speed`: calls by speed class
  kWeekday,  ///< `DayCounts::weekday`: calls by weekday
  kHour,     ///< `DayCounts::hour`: activity by hour
  kCounter,  ///< a count of its own, `DayColumn::counter`
};

/// One column of `days`, and one count of `DayCounts`.
struct DayColumn {
  /// The column's name in `days` (and in tallix.db(5)).
  std::string_view name;
  /// Its name in tallix-stats' forms: within its group for an array's count
  /// ("14400" of the calls by speed, "sun", "00"), a whole name for a counter.
  std::string_view label;
  /// A counter's heading in tallix-stats' table of periods; none for a count
  /// of the arrays, which the table leaves to the JSON and the CSV.
  std::string_view heading;
  CountGroup group;
  /// The place in the group's array.
  std::size_t index = 0;
  /// A counter's field.
  std::int64_t DayCounts::*counter = nullptr;
  /// The total of TALLIX.DAT that counts the same lines; none for a count the
  /// history keeps alone, which needs no field in TALLIX.DAT's records.
  float RunTotals::*total = nullptr;
  /// The layout version that added the column (see history/schema.h).
  int since = 1;
};

namespace day_columns {

constexpr DayColumn speed(std::string_view name, std::string_view label, std::size_t index) {
  return {name, label, {}, CountGroup::kSpeed, index};
}
constexpr DayColumn weekday(std::string_view name, std::string_view label, std::size_t index) {
  return {name, label, {}, CountGroup::kWeekday, index};
}
constexpr DayColumn hour(std::string_view name, std::string_view label, std::size_t index) {
  return {name, label, {}, CountGroup::kHour, index};
}
constexpr DayColumn counter(std::string_view name, std::string_view heading,
                            std::int64_t DayCounts::*field, float RunTotals::*total, int since) {
  return {name, name, heading, CountGroup::kCounter, 0, field, total, since};
}

}  // namespace day_columns

/// Every column, in the order of `DayCounts`' fields. A column added by a
/// later layout goes at the end, as SQLite adds it to the table.
// clang-format off
inline constexpr std::array kDayColumns{
    day_columns::speed("calls_300_1200", "300-1200", 0),
    day_columns::speed("calls_2400", "2400", 1),
    day_columns::speed("calls_9600", "9600", 2),
    day_columns::speed("calls_14400", "14400", 3),
    day_columns::speed("calls_16800", "16800", 4),
    day_columns::speed("calls_19200", "19200", 5),
    day_columns::speed("calls_21600", "21600", 6),
    day_columns::speed("calls_24000", "24000", 7),
    day_columns::speed("calls_26400", "26400", 8),
    day_columns::speed("calls_28800", "28800", 9),
    day_columns::speed("calls_31200", "31200", 10),
    day_columns::speed("calls_33600_plus", "33600+", 11),
    day_columns::weekday("sunday", "sun", 0),
    day_columns::weekday("monday", "mon", 1),
    day_columns::weekday("tuesday", "tue", 2),
    day_columns::weekday("wednesday", "wed", 3),
    day_columns::weekday("thursday", "thu", 4),
    day_columns::weekday("friday", "fri", 5),
    day_columns::weekday("saturday", "sat", 6),
    day_columns::hour("hour_00", "00", 0),
    day_columns::hour("hour_01", "01", 1),
    day_columns::hour("hour_02", "02", 2),
    day_columns::hour("hour_03", "03", 3),
    day_columns::hour("hour_04", "04", 4),
    day_columns::hour("hour_05", "05", 5),
    day_columns::hour("hour_06", "06", 6),
    day_columns::hour("hour_07", "07", 7),
    day_columns::hour("hour_08", "08", 8),
    day_columns::hour("hour_09", "09", 9),
    day_columns::hour("hour_10", "10", 10),
    day_columns::hour("hour_11", "11", 11),
    day_columns::hour("hour_12", "12", 12),
    day_columns::hour("hour_13", "13", 13),
    day_columns::hour("hour_14", "14", 14),
    day_columns::hour("hour_15", "15", 15),
    day_columns::hour("hour_16", "16", 16),
    day_columns::hour("hour_17", "17", 17),
    day_columns::hour("hour_18", "18", 18),
    day_columns::hour("hour_19", "19", 19),
    day_columns::hour("hour_20", "20", 20),
    day_columns::hour("hour_21", "21", 21),
    day_columns::hour("hour_22", "22", 22),
    day_columns::hour("hour_23", "23", 23),
    day_columns::counter("new_users", "New users", &DayCounts::newUsers, &RunTotals::newUsers, 1),
    day_columns::counter("messages", "Messages", &DayCounts::messages, &RunTotals::messages, 1),
    day_columns::counter("uploads", "Uploads", &DayCounts::uploads, &RunTotals::uploads, 1),
    day_columns::counter("downloads", "Downloads", &DayCounts::downloads, &RunTotals::downloads, 1),
    day_columns::counter("doors", "Doors", &DayCounts::doors, &RunTotals::doors, 1),
    day_columns::counter("minutes_logged", "Minutes", &DayCounts::minutesLogged,
                         &RunTotals::minutesLogged, 1),
};
// clang-format on

/// The count of `counts` (a `DayCounts`, const or not) that `column` names.
template <typename Counts>
requires std::same_as<std::remove_const_t<Counts>, DayCounts>
constexpr auto& countOf(Counts& counts, const DayColumn& column) {
  switch (column.group) {
    case CountGroup::kSpeed: return counts.speed[column.index];
    case CountGroup::kWeekday: return counts.weekday[column.index];
    case CountGroup::kHour: return counts.hour[column.index];
    case CountGroup::kCounter: break;
  }
  return counts.*column.counter;
}

/// The day column that counts what `total` of TALLIX.DAT's totals counts.
constexpr const DayColumn& columnOfTotal(float RunTotals::*total) {
  for (const DayColumn& column : kDayColumns) {
    if (column.total == total) return column;
  }
  throw "no day column counts what this total counts";
}

namespace day_columns {

/// How many columns of `group` the table has, and whether they stand
/// together at their array's places in order.
constexpr std::size_t groupSize(CountGroup group) {
  std::size_t size = 0;
  for (const DayColumn& column : kDayColumns) size += column.group == group;
  return size;
}
constexpr bool groupInOrder(CountGroup group) {
  std::size_t next = 0;
  bool passed = false;
  for (const DayColumn& column : kDayColumns) {
    if (column.group != group) {
      passed = next > 0;
      continue;
    }
    if (passed || column.index != next++ || column.counter != nullptr) return false;
  }
  return true;
}
constexpr bool countersWhole() {
  std::int64_t DayCounts::*seen[kDayColumns.size()] = {};
  std::size_t counters = 0;
  for (const DayColumn& column : kDayColumns) {
    if (column.group != CountGroup::kCounter) continue;
    if (column.counter == nullptr || column.heading.empty()) return false;
    for (std::size_t i = 0; i < counters; ++i) {
      if (seen[i] == column.counter) return false;
    }
    seen[counters++] = column.counter;
  }
  return true;
}
constexpr bool namesUnique() {
  for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (kDayColumns[i].name == kDayColumns[j].name) return false;
    }
  }
  return true;
}
constexpr bool versionsInOrder() {
  int version = 1;
  for (const DayColumn& column : kDayColumns) {
    if (column.since < version) return false;
    if (column.group != CountGroup::kCounter && column.since != 1) return false;
    version = column.since;
  }
  return true;
}

}  // namespace day_columns

/// Every column's name in kDayColumns' order, joined by ", ": the column
/// list of the statements that read or write the counts.
inline std::string dayColumnList() {
  std::string list;
  for (const DayColumn& column : kDayColumns) {
    if (!list.empty()) list += ", ";
    list += column.name;
  }
  return list;
}

static_assert(sizeof(DayCounts) == kDayColumns.size() * sizeof(std::int64_t),
              "every count of DayCounts has its entry in kDayColumns, and no entry more");
static_assert(day_columns::groupSize(CountGroup::kSpeed) == DayCounts{}.speed.size() &&
                  day_columns::groupSize(CountGroup::kWeekday) == DayCounts{}.weekday.size() &&
                  day_columns::groupSize(CountGroup::kHour) == DayCounts{}.hour.size(),
              "each place of DayCounts' arrays has one column");
static_assert(day_columns::groupInOrder(CountGroup::kSpeed) &&
                  day_columns::groupInOrder(CountGroup::kWeekday) &&
                  day_columns::groupInOrder(CountGroup::kHour),
              "an array's columns stand together, at its places in order, and name no counter");
static_assert(day_columns::countersWhole(),
              "every counter names its own field of DayCounts and has a heading");
static_assert(day_columns::namesUnique(), "two columns of kDayColumns have the same name");
static_assert(day_columns::versionsInOrder(),
              "a later layout's column goes after the columns before it, and only a counter is "
              "added later: the arrays (and the calls they sum) are of the first layout");
