#include "history/schema.h"

#include <algorithm>
#include <string>
#include <vector>

#include "days/day_columns.h"
#include "history/board_days.h"
#include "history/mark_check.h"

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
    // 2 to 3: every page carries a checksum (made by the VACUUM before this
    // step), and every log's mark one of its own (`markCheck`).
    R"sql(
ALTER TABLE logs ADD COLUMN mark_check INTEGER;
)sql",
    // 3 to 4: the board's days (`boardDaysTable`), summed from the days
    // there are (`recountBoardDays`), and the error reports of each run.
    R"sql(
ALTER TABLE events ADD COLUMN reported TEXT NOT NULL DEFAULT '';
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

/// The calls as the sum of the speed classes, which are all of the first
/// layout.
std::string callsColumn() {
  std::string calls;
  for (const DayColumn& column : kDayColumns) {
    if (column.group != CountGroup::kSpeed) continue;
    if (!calls.empty()) calls += " + ";
    calls += column.name;
  }
  return "  calls INTEGER GENERATED ALWAYS AS (" + calls + ") VIRTUAL,\n";
}

constexpr std::string_view kDayCheck =
    "day TEXT NOT NULL CHECK (day GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]')";

/// The first layout's days: the columns of version 1, and the calls.
std::string daysTable() {
  std::string sql =
      "CREATE TABLE days (\n"
      "  node INTEGER NOT NULL CHECK (node BETWEEN 1 AND 255),\n"
      "  " +
      std::string(kDayCheck) + ",\n";
  for (const DayColumn& column : kDayColumns) {
    if (column.since == 1) sql += "  " + countColumn(column) + ",\n";
  }
  sql += callsColumn();
  sql += "  PRIMARY KEY (node, day)\n) WITHOUT ROWID;\n";
  return sql;
}

/// The board's days as their version makes them: the columns days had then,
/// in the same order (those of version 1, the calls, those added later).
std::string boardDaysTable() {
  std::string sql = "CREATE TABLE " + std::string(kBoardDaysTable) + " (\n  " +
                    std::string(kDayCheck) + " PRIMARY KEY,\n";
  for (const DayColumn& column : kDayColumns) {
    if (column.since == 1) sql += "  " + countColumn(column) + ",\n";
  }
  sql += callsColumn();
  for (const DayColumn& column : kDayColumns) {
    if (column.since > 1 && column.since <= kBoardDaysVersion) {
      sql += "  " + countColumn(column) + ",\n";
    }
  }
  sql.resize(sql.size() - 2);
  sql += "\n) WITHOUT ROWID;\n";
  return sql;
}

/// The columns a later version adds to days, and to the board's days once
/// there are any: SQLite puts them at the end, after the calls, and gives
/// the rows there already a zero.
std::string addedColumns(int version) {
  std::string sql;
  for (const DayColumn& column : kDayColumns) {
    if (column.since != version) continue;
    sql += "ALTER TABLE days ADD COLUMN " + countColumn(column) + ";\n";
    if (version > kBoardDaysVersion) {
      sql += "ALTER TABLE " + std::string(kBoardDaysTable) + " ADD COLUMN " + countColumn(column) +
             ";\n";
    }
  }
  return sql;
}

/// The step that takes the layout from `version` - 1 to `version`.
std::string layoutStep(int version) {
  std::string sql = version == 1 ? daysTable() : addedColumns(version);
  if (version == kBoardDaysVersion) sql += boardDaysTable();
  sql += kStepTables[version - 1];
  return sql;
}

}  // namespace

// SQLite keeps this number in the file's header as a 32-bit integer, so the cast loses nothing. It
// is 0 until something sets it, also in a database that already has tables of its own.
int historyVersion(Database& database) {
  return static_cast<int>(database.singleInteger("PRAGMA user_version"));
}

namespace {

DatabaseError notOurs(const std::string& why) {
  return DatabaseError{DatabaseError::Kind::kNotValid, why};
}

/// What a layout is made of: each object's kind, name and table, and each
/// table's columns as SQLite reads them (names, types, defaults, keys). Its
/// SQL text is not compared: the same layout may be written with other blanks.
std::vector<std::string> layoutObjects(Database& database) {
  std::vector<std::string> objects;
  Statement schema = database.prepare(
      "SELECT type, name, tbl_name FROM sqlite_schema ORDER BY type, name, tbl_name");
  std::vector<std::string> tables;
  while (schema.step()) {
    objects.push_back(schema.text(0) + " " + schema.text(1) + " on " + schema.text(2));
    if (schema.text(0) == "table") tables.push_back(schema.text(1));
  }
  for (const std::string& table : tables) {
    Statement columns = database.prepare(
        "SELECT cid, name, type, \"notnull\", quote(dflt_value), pk, hidden "
        "FROM pragma_table_xinfo(?1) ORDER BY cid");
    columns.bind(1, table);
    while (columns.step()) {
      std::string column = table + ":";
      for (int i = 0; i < columns.columns(); ++i) column += " " + columns.text(i);
      objects.push_back(std::move(column));
    }
  }
  return objects;
}

/// The layout of `version` as this program makes it, made in memory.
std::vector<std::string> layoutOfVersion(FileSystem& files, int version) {
  Database made(files, ":memory:", DatabaseAccess::kReadWrite, 0);
  for (int step = 1; step <= version; ++step) made.exec(layoutStep(step));
  return layoutObjects(made);
}

/// The step to the checksummed layout rewrites every page with room for its
/// checksum: SQLite makes that room only in a copy of the whole database.
void reservePageChecksums(Database& database) {
  if (database.reservedBytesPerPage() == kPageChecksumBytes) return;
  database.reserveBytesPerPage(kPageChecksumBytes);
  database.exec("VACUUM");
}

}  // namespace

void checkLayoutIsOurs(Database& database, FileSystem& files, int version) {
  if (version < 0 || version > kHistoryVersion) {
    throw notOurs("layout version " + std::to_string(version) + " is none TALLIX made");
  }
  if (layoutObjects(database) != layoutOfVersion(files, version)) {
    throw notOurs("its tables are not those of a TALLIX history");
  }
  if (database.singleInteger("PRAGMA page_size") != kHistoryPageSize) {
    throw notOurs("its pages are not of TALLIX's size");
  }
  const bool checksummed = version >= kChecksumVersion;
  if (checksummed && database.reservedBytesPerPage() != kPageChecksumBytes) {
    throw notOurs("its pages carry no checksums");
  }
}

int migrateHistory(Database& database, FileSystem& files,
                   const std::function<void(Database&)>& whenMade) {
  const int found = historyVersion(database);
  if (found > kHistoryVersion) {
    throw DatabaseError{DatabaseError::Kind::kUnavailable,
                        "written by a later TALLIX (layout version " + std::to_string(found) +
                            "; this one knows " + std::to_string(kHistoryVersion) + ")"};
  }
  if (found == 0) {
    if (database.singleInteger("SELECT count(*) FROM sqlite_schema") != 0) {
      throw notOurs("a database that is not a TALLIX history");
    }
    // A history made whole in one transaction, with what made it: a run cut
    // off on the way leaves no history, not one without its first event.
    database.reserveBytesPerPage(kPageChecksumBytes);
    database.exec("PRAGMA page_size = " + std::to_string(kHistoryPageSize));
    Transaction transaction(database);
    for (int version = 1; version <= kHistoryVersion; ++version) database.exec(layoutStep(version));
    database.exec("PRAGMA user_version = " + std::to_string(kHistoryVersion));
    whenMade(database);
    transaction.commit();
    return found;
  }
  checkLayoutIsOurs(database, files, found);
  for (int version = found; version < kHistoryVersion; ++version) {
    if (version + 1 == kChecksumVersion) reservePageChecksums(database);
    Transaction transaction(database);
    database.exec(layoutStep(version + 1));
    if (version + 1 == kChecksumVersion) sealLogMarks(database);
    if (version + 1 == kBoardDaysVersion) recountBoardDays(database);
    database.exec("PRAGMA user_version = " + std::to_string(version + 1));
    transaction.commit();
  }
  if (found < kHistoryVersion) checkLayoutIsOurs(database, files, kHistoryVersion);
  return found;
}
