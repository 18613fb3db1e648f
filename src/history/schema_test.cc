/*
 * Checks that the history's layouts and the manual page keep step with the table of count columns,
 * kDayColumns. One test builds a database file by hand for each released layout, closes it, opens
 * it through `openHistory`, and compares its schema, counts, log mark and events with what was put
 * in, then counts further into it. The other reads the man page's source, takes the column names
 * out of its tags and compares them, in order, with kDayColumns. The helpers above each test serve
 * that test alone, and the two share no state.
 */
#include "history/schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "days/day_columns.h"
#include "history/history_store.h"
#include "history/mark_check.h"
#include "history/open_history.h"
#include "support/board_days_sums.h"
#include "support/temp_folder.h"

namespace {

constexpr const char* kNow = "2026-12-23 09:00:00";

/// The layouts as released, each written out as its version made it: the
/// history a board keeps from that version on. A new version adds its
/// layout here, made by the release before it.
struct ReleasedLayout {
  // Written to `user_version`, and compared with each column's `since` to tell which counts the
  // old file can hold.
  int version;
  std::string sql;
};
// Written out as plain text and not built from kDayColumns, so a changed, renamed or moved version
// 1 entry there no longer agrees with it and the test fails.
constexpr std::string_view kFirstLayout = R"sql(
CREATE TABLE days (
  node INTEGER NOT NULL CHECK (node BETWEEN 1 AND 255),
  day TEXT NOT NULL CHECK (day GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  calls_300_1200 INTEGER NOT NULL DEFAULT 0,
  calls_2400 INTEGER NOT NULL DEFAULT 0,
  calls_9600 INTEGER NOT NULL DEFAULT 0,
  calls_14400 INTEGER NOT NULL DEFAULT 0,
  calls_16800 INTEGER NOT NULL DEFAULT 0,
  calls_19200 INTEGER NOT NULL DEFAULT 0,
  calls_21600 INTEGER NOT NULL DEFAULT 0,
  calls_24000 INTEGER NOT NULL DEFAULT 0,
  calls_26400 INTEGER NOT NULL DEFAULT 0,
  calls_28800 INTEGER NOT NULL DEFAULT 0,
  calls_31200 INTEGER NOT NULL DEFAULT 0,
  calls_33600_plus INTEGER NOT NULL DEFAULT 0,
  sunday INTEGER NOT NULL DEFAULT 0,
  monday INTEGER NOT NULL DEFAULT 0,
  tuesday INTEGER NOT NULL DEFAULT 0,
  wednesday INTEGER NOT NULL DEFAULT 0,
  thursday INTEGER NOT NULL DEFAULT 0,
  friday INTEGER NOT NULL DEFAULT 0,
  saturday INTEGER NOT NULL DEFAULT 0,
  hour_00 INTEGER NOT NULL DEFAULT 0,
  hour_01 INTEGER NOT NULL DEFAULT 0,
  hour_02 INTEGER NOT NULL DEFAULT 0,
  hour_03 INTEGER NOT NULL DEFAULT 0,
  hour_04 INTEGER NOT NULL DEFAULT 0,
  hour_05 INTEGER NOT NULL DEFAULT 0,
  hour_06 INTEGER NOT NULL DEFAULT 0,
  hour_07 INTEGER NOT NULL DEFAULT 0,
  hour_08 INTEGER NOT NULL DEFAULT 0,
  hour_09 INTEGER NOT NULL DEFAULT 0,
  hour_10 INTEGER NOT NULL DEFAULT 0,
  hour_11 INTEGER NOT NULL DEFAULT 0,
  hour_12 INTEGER NOT NULL DEFAULT 0,
  hour_13 INTEGER NOT NULL DEFAULT 0,
  hour_14 INTEGER NOT NULL DEFAULT 0,
  hour_15 INTEGER NOT NULL DEFAULT 0,
  hour_16 INTEGER NOT NULL DEFAULT 0,
  hour_17 INTEGER NOT NULL DEFAULT 0,
  hour_18 INTEGER NOT NULL DEFAULT 0,
  hour_19 INTEGER NOT NULL DEFAULT 0,
  hour_20 INTEGER NOT NULL DEFAULT 0,
  hour_21 INTEGER NOT NULL DEFAULT 0,
  hour_22 INTEGER NOT NULL DEFAULT 0,
  hour_23 INTEGER NOT NULL DEFAULT 0,
  new_users INTEGER NOT NULL DEFAULT 0,
  messages INTEGER NOT NULL DEFAULT 0,
  uploads INTEGER NOT NULL DEFAULT 0,
  downloads INTEGER NOT NULL DEFAULT 0,
  doors INTEGER NOT NULL DEFAULT 0,
  minutes_logged INTEGER NOT NULL DEFAULT 0,
  calls INTEGER GENERATED ALWAYS AS (
    calls_300_1200 + calls_2400 + calls_9600 + calls_14400 + calls_16800 + calls_19200 +
    calls_21600 + calls_24000 + calls_26400 + calls_28800 + calls_31200 + calls_33600_plus
  ) VIRTUAL,
  PRIMARY KEY (node, day)
) WITHOUT ROWID;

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
)sql";
// Versions 2 and 3 are the first layout with the later ALTER statements run after it, so SQLite
// puts the new columns at the end of `logs`, as the real steps do. The current version has no
// entry: each one here has at least one step to go through.
const ReleasedLayout kReleasedLayouts[] = {
    {1, std::string(kFirstLayout)},
    {2, std::string(kFirstLayout) + "ALTER TABLE logs ADD COLUMN state_record_before INTEGER;\n"},
    {3, std::string(kFirstLayout) + "ALTER TABLE logs ADD COLUMN state_record_before INTEGER;\n"
                                    "ALTER TABLE logs ADD COLUMN mark_check INTEGER;\n"},
};

// The result is dereferenced unchecked, so pass only text that is a valid day.
Day day(const char* iso) { return *dayOfIsoText(iso); }

/// What the layout holds, each table's SQL without its blanks: how SQLite
/// makes and checks it, its columns, types, defaults, keys and checks.
std::map<std::string, std::string> layoutOf(Database& database) {
  // Keyed by object name, so the order in which the objects were made does not matter when two
  // layouts are compared.
  std::map<std::string, std::string> layout;
  for (Statement rows = database.prepare("SELECT name, sql FROM sqlite_schema"); rows.step();) {
    std::string sql;
    for (char c : rows.text(1)) {
      // Only blanks and line breaks are dropped; a difference in letter case, in a comma or in the
      // order of columns still shows.
      if (c != ' ' && c != '\n') sql += c;
    }
    layout[rows.text(0)] = sql;
  }
  return layout;
}

/// The count columns of `days` in a layout, as it lists them.
std::vector<std::string> countColumnsOf(Database& database) {
  std::vector<std::string> names;
  // `table_info`, unlike `table_xinfo`, leaves out generated columns. That keeps `calls` off the
  // list, which matters because SQLite refuses an INSERT that names a generated column.
  for (Statement columns = database.prepare("SELECT name FROM pragma_table_info('days')");
       columns.step();) {
    const std::string name = columns.text(0);
    if (name != "node" && name != "day") names.push_back(name);
  }
  return names;
}

// A history made new gives the layout to reach. Each older one is then filled, opened and checked
// in a folder of its own, with the expected counts worked out beside the database and not read
// back from it.
TEST(Schema, AHistoryOfEachReleasedLayoutIsBroughtUpWithEverythingItHeld) {
  TempFolder fresh;
  PosixFileSystem files;
  OpenedHistory current = openHistory(fresh.pathOf("TALLIX.DB"), files, kNow);
  const std::map<std::string, std::string> currentLayout = layoutOf(current.store.database());

  for (const ReleasedLayout& released : kReleasedLayouts) {
    SCOPED_TRACE("layout version " + std::to_string(released.version));
    TempFolder folder;
    const std::string file = folder.pathOf("TALLIX.DB");
    // A history as that version left it: two days, a log's mark, a run.
    std::map<std::string, std::int64_t> held;
    {
      // This connection lives only to the end of the inner block, so the file is closed before
      // `openHistory` opens it.
      Database older(files, file, DatabaseAccess::kReadWrite, 0);
      // From version 3 every page has room for its checksum.
      if (released.version >= kChecksumVersion) older.reserveBytesPerPage(kPageChecksumBytes);
      // Runs after the bytes are reserved: once the database has pages, SQLite makes that room
      // only by a VACUUM.
      older.exec(std::string(released.sql));
      // Without this the file would read as version 0 with tables in it, which `migrateHistory`
      // refuses as not a TALLIX history.
      older.exec("PRAGMA user_version = " + std::to_string(released.version));
      const std::vector<std::string> columns = countColumnsOf(older);
      std::string names, values;
      for (std::size_t i = 0; i < columns.size(); ++i) {
        // Each column gets a number of its own, so counts that changed places would show:
        // calls_300_1200 holds 7000, calls_2400 7001 and, as the last of 49, minutes_logged 7048.
        held[columns[i]] = static_cast<std::int64_t>(7000 + i);
        names += ", " + columns[i];
        values += ", " + std::to_string(7000 + i);
      }
      older.exec("INSERT INTO days (node, day" + names + ") VALUES (2, '2026-12-21'" + values +
                 ")");
      older.exec("INSERT INTO days (node, day, doors) VALUES (3, '2026-12-22', 4)");
      // The mark stands at 1201, one past the 1200 bytes the run read. The run_logs row names
      // event 1, the id SQLite gives the first row of the empty `events`.
      older.exec(
          "INSERT INTO logs (node, read_position, fingerprint, day, last_stamp) "
          "VALUES (2, 1201, x'0d0a1a', '2026-12-21', '23:59');"
          "INSERT INTO events (kind, started, ended, detail) "
          "VALUES ('run', '2026-12-21 23:59:00', '2026-12-21 23:59:01', 'scan');"
          "INSERT INTO run_logs VALUES (1, 2, 1200, 40)");
      // Node 1 on the first day too: the board's day sums the two nodes.
      older.exec("INSERT INTO days (node, day, doors, hour_05) VALUES (1, '2026-12-21', 9, 1)");
      // Comes after the row in `logs` is inserted, since that INSERT leaves `mark_check` null.
      // Older versions have no such column; their marks are sealed by the step to version 3.
      if (released.version >= kChecksumVersion) sealLogMarks(older);
    }

    OpenedHistory opened = openHistory(file, files, kNow);
    EXPECT_EQ(opened.keptInvalidAs, std::nullopt);
    HistoryStore& store = opened.store;
    Database& database = store.database();
    EXPECT_EQ(historyVersion(database), kHistoryVersion);
    EXPECT_EQ(layoutOf(database), currentLayout);
    // Its pages were made over with room for their checksums.
    EXPECT_EQ(database.reservedBytesPerPage(), kPageChecksumBytes);

    // Each column the older layout had keeps its count; a later one is 0.
    DayCounts expected;
    for (const DayColumn& column : kDayColumns) {
      const auto found = held.find(std::string(column.name));
      // Tests both ways: a column of this version or earlier must be in the old table, and a later
      // one must not.
      EXPECT_EQ(found != held.end(), column.since <= released.version) << column.name;
      if (found != held.end()) countOf(expected, column) = found->second;
    }
    // The loop above sees only names in kDayColumns; the size also catches a column of the old
    // table that kDayColumns lacks.
    EXPECT_EQ(held.size(), static_cast<std::size_t>(
                               std::ranges::count_if(kDayColumns, [&](const DayColumn& column) {
                                 return column.since <= released.version;
                               })));
    EXPECT_EQ(store.day(2, day("2026-12-21")), expected);
    DayCounts doors;
    doors.doors = 4;
    EXPECT_EQ(store.day(3, day("2026-12-22")), doors);
    // The board's days were summed from the days it held.
    DayCounts firstDay = expected;
    // Node 1 adds to node 2 on the same day, so the board's first day has 7047 + 9 = 7056 doors
    // and 7024 + 1 = 7025 in hour_05. Node 3 is alone on the second day.
    DayCounts node1;
    node1.doors = 9;
    node1.hour[5] = 1;
    addCounts(firstDay, node1);
    EXPECT_EQ(boardDaysOf(database),
              (CountsByDay{{"2026-12-21", firstDay}, {"2026-12-22", doors}}));
    EXPECT_EQ(
        store.logMark(2),
        (LogMark{1201, std::string("\r\n\x1a"), {day("2026-12-21"), 23 * 60 + 59}, std::nullopt}));
    // A history brought up is the same history, not one begun anew.
    EXPECT_EQ(database.singleInteger("SELECT count(*) FROM events"), 1);
    EXPECT_EQ(database.singleInteger("SELECT lines_read FROM run_logs WHERE event = 1"), 40);

    // And it goes on counting in every column of this layout.
    DayCounts more;
    for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
      // Again a different amount for each column, from 1 up, so an addition that lands in the
      // wrong column is seen.
      countOf(more, kDayColumns[i]) = static_cast<std::int64_t>(i + 1);
    }
    store.begin();
    store.addToDay(2, day("2026-12-21"), more);
    store.commit();
    addCounts(expected, more);
    EXPECT_EQ(store.day(2, day("2026-12-21")), expected);
    // The same addition must reach the board's day as well as the node's, while the second day
    // stays as it was.
    addCounts(firstDay, more);
    EXPECT_EQ(boardDaysOf(database),
              (CountsByDay{{"2026-12-21", firstDay}, {"2026-12-22", doors}}));
  }
}

/// One argument of a man page's macro line after another: quoted or a word.
std::vector<std::string> macroArguments(const std::string& line) {
  std::vector<std::string> arguments;
  // Starts at the first blank, which skips the macro's name; a line without one gives an empty
  // list.
  std::size_t at = line.find(' ');
  while (at != std::string::npos && at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at >= line.size()) break;
    std::size_t end;
    if (line[at] == '"') {
      end = line.find('"', at + 1);
      // Blanks inside the quotes are kept, so the " to " between two names comes out whole and can
      // be recognised.
      arguments.push_back(line.substr(at + 1, end - at - 1));
      ++end;
    } else {
      end = line.find(' ', at);
      // For the last word `end` is npos: `substr` then takes the rest of the line, and the loop
      // ends.
      arguments.push_back(line.substr(at, end - at));
    }
    at = end;
  }
  return arguments;
}

/// "hour_00" to "hour_23": every name between, with the same number of digits.
std::vector<std::string> nameRange(const std::string& first, const std::string& last) {
  // For "hour_00" the last character that is no digit is at 4, so 7 - 4 - 1 = 2 digits, and the
  // prefix is "hour_".
  const std::size_t digits = first.size() - first.find_last_not_of("0123456789") - 1;
  const std::string prefix = first.substr(0, first.size() - digits);
  EXPECT_EQ(last.substr(0, last.size() - digits), prefix) << first << " to " << last;
  std::vector<std::string> names;
  for (int n = std::stoi(first.substr(prefix.size())); n <= std::stoi(last.substr(prefix.size()));
       ++n) {
    std::string number = std::to_string(n);
    // 5 becomes "05". The `min` keeps the unsigned subtraction from wrapping when a number has
    // more digits than the first name.
    names.push_back(prefix + std::string(digits - std::min(digits, number.size()), '0') + number);
  }
  return names;
}

/// The columns that tallix.db(5) names under a table ("days"), in its order: the bold
/// words of each tag (".B name", ".BR a ", " b", ".BR a " to " b").
std::vector<std::string> manualsColumns(const std::string& page, const std::string& table) {
  std::istringstream lines(page);
  std::vector<std::string> names;
  bool inDays = false;
  bool tagNext = false;
  for (std::string line; std::getline(lines, line);) {
    // Only an .SS line changes this, so a table's part runs until the next such heading.
    if (line.rfind(".SS", 0) == 0) inDays = line == ".SS " + table;
    if (!inDays) continue;
    if (line == ".TP") {
      tagNext = true;
      continue;
    }
    if (!tagNext) continue;
    // Just the one line after .TP is a tag; the text that follows it is passed over.
    tagNext = false;
    std::string next;
    // A line ending in a backslash goes on in the next, so the pieces are joined before the
    // arguments are split.
    while (!line.empty() && line.back() == '\\' && std::getline(lines, next)) {
      line.pop_back();
      line += next;
    }
    const std::vector<std::string> arguments = macroArguments(line);
    if (line.rfind(".B ", 0) == 0) {
      names.insert(names.end(), arguments.begin(), arguments.end());
      continue;
    }
    EXPECT_EQ(line.rfind(".BR ", 0), 0u)
        << "a tag of " << table << " that is not a column: " << line;
    // .BR sets its arguments in bold and roman by turns, so the names are at the even places and
    // the text between them at the odd ones.
    for (std::size_t i = 0; i < arguments.size(); i += 2) {
      if (i > 0 && arguments[i - 1] == " to ") {
        const std::vector<std::string> range = nameRange(names.back(), arguments[i]);
        // The first name of the range is on the list already and is skipped: hour_00 " to "
        // hour_23 adds the 23 names from hour_01 on.
        names.insert(names.end(), range.begin() + 1, range.end());
      } else {
        names.push_back(arguments[i]);
      }
    }
  }
  return names;
}

std::string manualPage() {
  std::ifstream file(std::string(TALLIX_MAN_DIR) + "/tallix.db.5", std::ios::binary);
  EXPECT_TRUE(file) << "man/tallix.db.5";
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(DayColumns, TheManualNamesEveryColumnOfDaysInTheTablesOrder) {
  const std::string page = manualPage();
  std::vector<std::string> expected = {"node", "day"};
  for (const DayColumn& column : kDayColumns) {
    expected.emplace_back(column.name);
    // The manual tells of the calls right after the classes they sum.
    if (column.group == CountGroup::kSpeed && column.index + 1 == DayCounts{}.speed.size()) {
      // `calls` is a generated column with no entry in kDayColumns, so it is put in by hand after
      // the last speed class, index 11 when there are 12.
      expected.emplace_back("calls");
    }
  }
  EXPECT_EQ(manualsColumns(page, "days"), expected);
  // The board's days have the same counts, by day alone.
  expected.erase(expected.begin());
  // With "node" erased the list begins with "day", the key of the board's table.
  EXPECT_EQ(manualsColumns(page, "board_days"), expected);
  // The full stop is part of the text sought, so version 4 is not found in a "version 40".
  EXPECT_NE(page.find("this is version " + std::to_string(kHistoryVersion) + "."),
            std::string::npos)
      << "the manual names the layout version this program writes";
}

}  // namespace
