#pragma once

#include <string>
#include <string_view>

#include "platform/database.h"

/// The board's days: one row per day that any node's log held something on,
/// each count the sum over every node of that count in `days`. It is kept in
/// the same transaction as the days, so that what tallix-stats asks of the
/// whole board reads one row a day instead of one per node and day.

/// The table, of layout version `kBoardDaysVersion` on (history/schema.h).
inline constexpr std::string_view kBoardDaysTable = "board_days";

/// Adds counts to a day of the board, making the row when it is the day's
/// first: ?1 the day, ?2 on the counts of kDayColumns in their order. Each
/// sum stays at the largest (or the smallest) integer rather than pass it,
/// as tallix-stats' sums do: SQLite would turn it into a real number, which
/// no count is.
std::string addToBoardDaySql();

/// Makes the board's days anew from `days`, in the transaction the database
/// is in: the sums of a history brought up to the layout that keeps them, or
/// of days that another program changed.
void recountBoardDays(Database& database);
