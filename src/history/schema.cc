#include "history/schema.h"

#include <algorithm>
#include <string>

#include "days/day_columns.h"

namespace {

/// What each step makes besides the columns of `days` it adds, the tables
/// of its version: the step of index v takes the layout from v to v + 1. A
/// step is never changed once released (nor is a released column's entry in
/// kDayColumns): a later layout is a new step after it.
constexpr std::string_view kStepTables[] = {
    // 0 to 1: the first layout.
    R"sql(
CREATE TABLE logs (
  node INTEGER PRIMARY KEY CHECK (node BETWEEN 1 AND 255),
  read_position INTEGER NOT NULL CHECK (read_position >= 1),
  fingerprint BLOB NOT NULL,
  day TEXT,
  last_stamp TEXT
);

CREATE TABLE events (
  id INTEGER PRIMARY KEY,
  kind TEXT NOT NULL CHECK (kind IN ('run', 'reset', 'replaced log', 'begun anew')),
  started TEXT NOT NULL,
  ended TEXT,
  node INTEGER,
  detail TEXT NOT NULL DEFAULT ''
);

CREATE TABLE run_logs (
  event INTEGER NOT NULL REFERENCES events (id),
  node INTEGER NOT NULL,
  bytes_read INTEGER NOT NULL,
  lines_read INTEGER NOT NULL,
  PRIMARY KEY (event, node)
) WITHOUT ROWID;
)sql",
    // 1 to 2: the TALLIX.DAT record a log found replaced was read from its
    // start for, until TALLIX.DAT stores the node anew.
    R"sql(
ALTER TABLE logs ADD COLUMN state_record_before INTEGER;
)sql",
};

static_assert(std::size(kStepTables) == kHistoryVersion, "one step for each version after 0");
static_assert(std::ranges::all_of(kDayColumns,
                                  [](const DayColumn& column) {
                                    return column.since <= kHistoryVersion;
                                  }),
              "a column of a layout version this program does not know: raise kHistoryVersion "
              "and add its step");

std::string countColumn(const DayColumn& column) {
  return std::string(column.name) + " INTEGER NOT NULL DEFAULT 0";
}

/// The first layout's days: the columns of version 1, and the calls as the
/// sum of the speed classes.
std::string daysTable() {
  std::string sql =
      "CREATE TABLE days (\n"
      "  node INTEGER NOT NULL CHECK (node BETWEEN 1 AND 255),\n"
      "  day TEXT NOT NULL CHECK (day GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),\n";
  std::string calls;
  for (const DayColumn& column : kDayColumns) {
    if (column.since != 1) continue;
    sql += "  " + countColumn(column) + ",\n";
    if (column.group != CountGroup::kSpeed) continue;
    if (!calls.empty()) calls += " + ";
    calls += column.name;
  }
  sql += "  calls INTEGER GENERATED ALWAYS AS (" + calls + ") VIRTUAL,\n";
  sql += "  PRIMARY KEY (node, day)\n) WITHOUT ROWID;\n";
  return sql;
}

/// The columns a later version adds to days: SQLite puts them at the end,
/// after the calls, and gives the rows there already a zero.
std::string addedColumns(int version) {
  std::string sql;
  for (const DayColumn& column : kDayColumns) {
    if (column.since != version) continue;
    sql += "ALTER TABLE days ADD COLUMN " + countColumn(column) + ";\n";
  }
  return sql;
}

/// The step that takes the layout from `version` - 1 to `version`.
std::string layoutStep(int version) {
  std::string sql = version == 1 ? daysTable() : addedColumns(version);
  sql += kStepTables[version - 1];
  return sql;
}

}  // namespace

int historyVersion(Database& database) {
  return static_cast<int>(database.singleInteger("PRAGMA user_version"));
}

int migrateHistory(Database& database) {
  const int found = historyVersion(database);
  if (found > kHistoryVersion) {
    throw DatabaseError{DatabaseError::Kind::kUnavailable,
                        "written by a later TALLIX (layout version " + std::to_string(found) +
                            "; this one knows " + std::to_string(kHistoryVersion) + ")"};
  }
  for (int version = found; version < kHistoryVersion; ++version) {
    Transaction transaction(database);
    database.exec(layoutStep(version + 1));
    database.exec("PRAGMA user_version = " + std::to_string(version + 1));
    transaction.commit();
  }
  return found;
}
