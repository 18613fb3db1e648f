#include "history/board_days.h"

#include "days/day_columns.h"

namespace {

/// "column = the board's count plus the one added", held within SQLite's
/// integers: each bound is compared before the addition, which cannot then
/// pass it.
std::string saturatingAddition(std::string_view name) {
  const std::string column(name);
  const std::string added = "excluded." + column;
  return column + " = CASE WHEN " + added + " > 0 AND " + column + " > 9223372036854775807 - " +
         added + " THEN 9223372036854775807 WHEN " + added + " < 0 AND " + column +
         " < -9223372036854775807 - 1 - " + added + " THEN -9223372036854775807 - 1 ELSE " +
         column + " + " + added + " END";
}

/// The upsert of a day's counts from `source`: "VALUES (...)" or a query.
std::string addToBoardDaySqlFrom(const std::string& source) {
  std::string sql = "INSERT INTO " + std::string(kBoardDaysTable) + " (day, " + dayColumnList() +
                    ") " + source + " ON CONFLICT (day) DO UPDATE SET ";
  for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += saturatingAddition(kDayColumns[i].name);
  }
  return sql;
}

}  // namespace

std::string addToBoardDaySql() {
  std::string values = "VALUES (?1";
  for (std::size_t i = 0; i < kDayColumns.size(); ++i) values += ", ?" + std::to_string(i + 2);
  return addToBoardDaySqlFrom(values + ")");
}

void recountBoardDays(Database& database) {
  database.exec("DELETE FROM " + std::string(kBoardDaysTable));
  // Read in the order of days' key, node by node: no sort, and no memory
  // but the board's row each day's sum goes to. ("WHERE true" tells the
  // upsert's ON from a join's.)
  database.exec(addToBoardDaySqlFrom("SELECT day, " + dayColumnList() + " FROM days WHERE true"));
}
