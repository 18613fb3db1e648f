#pragma once

#include <map>
#include <string>

#include "days/day_columns.h"
#include "days/day_counts.h"
#include "platform/database.h"

/// The board's days of a history, and its nodes' days summed day by day as
/// tallix-stats sums them (each sum saturating): in a history as tallix
/// keeps it the two are the same, day for day.
using CountsByDay = std::map<std::string, DayCounts>;

namespace board_days_sums {

inline CountsByDay read(Database& database, const std::string& table) {
  std::string sql = "SELECT day";
  for (const DayColumn& column : kDayColumns) sql += ", " + std::string(column.name);
  CountsByDay days;
  for (Statement rows = database.prepare(sql + " FROM " + table); rows.step();) {
    DayCounts counts;
    for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
      countOf(counts, kDayColumns[i]) = rows.integer(static_cast<int>(i + 1));
    }
    addCounts(days[rows.text(0)], counts);
  }
  return days;
}

}  // namespace board_days_sums

inline CountsByDay boardDaysOf(Database& database) {
  return board_days_sums::read(database, "board_days");
}

inline CountsByDay nodeDaysSummed(Database& database) {
  return board_days_sums::read(database, "days");
}
