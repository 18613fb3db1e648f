/*
 * Holds the SQL that builds the history's tables and applies it to a database that lacks it. The
 * database's own `user_version` is the only record of how far it has come: `migrateHistory` reads
 * it through `historyVersion`, refuses a number above `kHistoryVersion`, and otherwise runs the
 * steps from that index on, storing the new number along with each.
 */
#include "history/schema.h"

#include <string>

namespace {

/// Each step takes the version of its index to the next one. A step is never
/// changed once released: a later layout is a new step after it.
constexpr std::string_view kSteps[] = {
    // 0 to 1: the first layout.
    R"sql(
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
)sql",
};

// `migrateHistory` indexes the steps up to `kHistoryVersion`, so a constant raised without a step
// would read past the array, and a step added without raising it would never run. Either one stops
// the build here.
static_assert(std::size(kSteps) == kHistoryVersion, "one step for each version after 0");

}  // namespace

// SQLite keeps this number in the file's header as a 32-bit integer, so the cast loses nothing. It
// is 0 until something sets it, also in a database that already has tables of its own.
int historyVersion(Database& database) {
  return static_cast<int>(database.singleInteger("PRAGMA user_version"));
}

int migrateHistory(Database& database) {
  const int found = historyVersion(database);
  // Checked before the first write, so a refused database is not touched.
  if (found > kHistoryVersion) {
    throw DatabaseError{DatabaseError::Kind::kUnavailable,
                        "written by a later TALLIX (layout version " + std::to_string(found) +
                            "; this one knows " + std::to_string(kHistoryVersion) + ")"};
  }
  // A database at version 0 runs `kSteps[0]` and becomes version 1. One already current skips the
  // loop, and its version is returned.
  for (int version = found; version < kHistoryVersion; ++version) {
    Transaction transaction(database);
    // The step creates its tables without IF NOT EXISTS, so it fails on a database that already
    // has one of those names. Tables of other names are left alone.
    database.exec(kSteps[version]);
    database.exec("PRAGMA user_version = " + std::to_string(version + 1));
    transaction.commit();
  }
  return found;
}
