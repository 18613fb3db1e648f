#pragma once

#include <array>
#include <string_view>

#include "platform/database.h"

/// The layout of TALLIX.DB, versioned by SQLite's user_version and described
/// for sysops in tallix.db(5).

/// The version this program writes and reads.
inline constexpr int kHistoryVersion = 1;

/// The count columns of `days`, in the order of `DayCounts`' fields: the
/// twelve speed classes, the seven weekdays, the 24 hours, then new users,
/// messages, uploads, downloads, doors and minutes logged.
inline constexpr std::array<std::string_view, 49> kDayCountColumns{
    "calls_300_1200", "calls_2400",       "calls_9600",  "calls_14400",   "calls_16800",
    "calls_19200",    "calls_21600",      "calls_24000", "calls_26400",   "calls_28800",
    "calls_31200",    "calls_33600_plus", "sunday",      "monday",        "tuesday",
    "wednesday",      "thursday",         "friday",      "saturday",      "hour_00",
    "hour_01",        "hour_02",          "hour_03",     "hour_04",       "hour_05",
    "hour_06",        "hour_07",          "hour_08",     "hour_09",       "hour_10",
    "hour_11",        "hour_12",          "hour_13",     "hour_14",       "hour_15",
    "hour_16",        "hour_17",          "hour_18",     "hour_19",       "hour_20",
    "hour_21",        "hour_22",          "hour_23",     "new_users",     "messages",
    "uploads",        "downloads",        "doors",       "minutes_logged"};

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
