#pragma once

#include "platform/database.h"

/// The layout of TALLIX.DB, versioned by SQLite's user_version and described
/// for sysops in tallix.db(5).

/// The version this program writes and reads. The count columns of `days`
/// are those of kDayColumns (day_columns.h), each added by the step of its
/// version.
inline constexpr int kHistoryVersion = 2;

/// Takes the database from the version it has up to `kHistoryVersion`, one
/// step at a time, each in a transaction of its own with the version it
/// reaches, so that a step cut off leaves the version before it. Returns the
/// version it found (0 for a database just created). A database of a later
/// version than this program knows is left as it is: `DatabaseError`
/// (unavailable), since writing it could lose what that version keeps.
int migrateHistory(Database& database);

/// The version of the database; `DatabaseError` for one that is not a
/// database.
int historyVersion(Database& database);
