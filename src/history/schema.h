#pragma once

#include <functional>

#include "platform/database.h"

/// The layout of TALLIX.DB, versioned by SQLite's user_version and described
/// for sysops in tallix.db(5).

/// The version this program writes and reads. The count columns of `days`
/// are those of kDayColumns (day_columns.h), each added by the step of its
/// version.
inline constexpr int kHistoryVersion = 4;
/// The version from which every page carries a checksum.
inline constexpr int kChecksumVersion = 3;
/// The version from which the board's days (history/board_days.h) are kept.
inline constexpr int kBoardDaysVersion = 4;
/// The size of the history's pages, SQLite's own.
inline constexpr int kHistoryPageSize = 4096;

/// Takes the database from the version it has up to `kHistoryVersion`, one
/// step at a time, each in a transaction of its own with the version it
/// reaches, so that a step cut off leaves the version before it. A database
/// just created is made whole in one transaction, in which `whenMade` adds
/// what records its making. Returns the version it found (0 for a database
/// just created). A database of a later version than this program knows is
/// left as it is: `DatabaseError` (unavailable), since writing it could lose
/// what that version keeps. One that is not a history of ours
/// (`checkLayoutIsOurs`) is `DatabaseError` (not valid), left as it is.
int migrateHistory(Database& database, FileSystem& files,
                   const std::function<void(Database&)>& whenMade);

/// Whether the database is a history of `version` as this program makes it:
/// a version it knows, exactly the tables, columns and nothing else (no
/// trigger, view or index of anyone's) that its steps made, its page size,
/// and the pages' checksums from the version that keeps them.
/// `DatabaseError` (not valid) says where it is not.
void checkLayoutIsOurs(Database& database, FileSystem& files, int version);

/// The version of the database; `DatabaseError` for one that is not a
/// database.
int historyVersion(Database& database);
