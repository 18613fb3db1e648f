/*
 * Writes days, log marks and events into the history's SQLite database and reads marks and days
 * back. Counts go to a node's row at once, while the sums over all nodes gather in `boardDays_`
 * and are written before a commit, before a part begins, when many have gathered, or when the
 * database is handed out. Writes belong between `begin` and `commit`; a part is a savepoint inside
 * that transaction which can be kept or dropped alone. A store destroyed in mid-transaction rolls
 * back.
 */
#include "history/history_store.h"

#include <utility>

#include "days/day_columns.h"
#include "history/board_days.h"
#include "history/mark_check.h"

namespace {

/// Adds a day's counts to its row, making the row when it is the day's first.
std::string addToDaySql() {
  std::string sql = "INSERT INTO days (node, day, " + dayColumnList() + ") VALUES (?1, ?2";
  // Parameters 1 and 2 are the node and the day, so the column at index i is bound at i + 3, the
  // same offset `addToDays` uses.
  for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
    sql += ", ?" + std::to_string(i + 3);
  }
  sql += ") ON CONFLICT (node, day) DO UPDATE SET ";
  for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
    const std::string column(kDayColumns[i].name);
    if (i > 0) sql += ", ";
    // In SQLite `excluded` is the row that could not be inserted, so a stored 5 and a new 3 leave
    // 8.
    sql += column + " = " + column + " + excluded." + column;
  }
  return sql;
}

}  // namespace

// These texts are stored in the events table and `hasEvent` looks them up, so changing one would
// cut off the rows already written under it.
std::string eventKindName(EventKind kind) {
  switch (kind) {
    case EventKind::kRun: return "run";
    case EventKind::kReset: return "reset";
    case EventKind::kReplacedLog: return "replaced log";
    case EventKind::kBegunAnew: return "begun anew";
  }
  return "";
}

HistoryStore::HistoryStore(Database database, std::function<void()> committed)
    : database_(std::make_unique<Database>(std::move(database))),
      committed_(std::move(committed)) {}

HistoryStore::~HistoryStore() {
  // A store that was moved from has no database. The exception is caught because one leaving a
  // destructor would end the program.
  if (database_ && inTransaction_) {
    try {
      rollback();
    } catch (const DatabaseError&) {
      // Closing the connection rolls back what is not committed.
    }
  }
}

HistoryStore::HistoryStore(HistoryStore&& other) noexcept
    : database_(std::move(other.database_)),
      committed_(std::move(other.committed_)),
      inTransaction_(std::exchange(other.inTransaction_, false)) {}

HistoryStore& HistoryStore::operator=(HistoryStore&& other) noexcept {
  std::swap(database_, other.database_);
  std::swap(committed_, other.committed_);
  std::swap(inTransaction_, other.inTransaction_);
  return *this;
}

void HistoryStore::begin() {
  // Takes the write lock at once, so a busy database is reported here and not halfway through the
  // writes. The flag is set only afterwards, as a failed begin leaves nothing to roll back.
  database_->exec("BEGIN IMMEDIATE");
  inTransaction_ = true;
}

void HistoryStore::commit() {
  // The gathered sums have to go in before the COMMIT, or the nodes' days would be stored without
  // the board's. If either step throws, the flag stays set and the destructor rolls back; the
  // callback runs only after a commit that succeeded.
  addBoardDays();
  database_->exec("COMMIT");
  inTransaction_ = false;
  if (committed_) committed_();
}

void HistoryStore::beginPart() {
  // What is gathered belongs to the transaction before the part.
  addBoardDays();
  database_->exec("SAVEPOINT part");
  inPart_ = true;
}

void HistoryStore::keepPart() {
  // Does nothing outside a part. Releasing merges the part into the transaction, which still has
  // to be committed.
  if (!inPart_) return;
  database_->exec("RELEASE part");
  inPart_ = false;
}

void HistoryStore::dropPart() {
  if (!inPart_) return;
  // `beginPart` emptied the map, so what it holds now was gathered within the part. Sums of the
  // part that were already written are undone by the savepoint.
  boardDays_.clear();
  database_->exec("ROLLBACK TO part");
  // ROLLBACK TO undoes the changes but leaves the savepoint open, so it has to be released as
  // well.
  database_->exec("RELEASE part");
  inPart_ = false;
}

void HistoryStore::rollback() {
  // Cleared first, so that if ROLLBACK throws the destructor does not try it again.
  inTransaction_ = false;
  inPart_ = false;
  boardDays_.clear();
  database_->exec("ROLLBACK");
}

void HistoryStore::addToDay(int node, Day day, const DayCounts& counts) {
  addToDays(node, {{day, counts}});
}

void HistoryStore::addToDays(int node, const DaysCounted& days) {
  static const std::string daySql = addToDaySql();
  // Prepared once for all the days: a first fill adds years of them.
  std::optional<Statement> nodeDay;
  for (const auto& [day, counts] : days) {
    // A day without counts makes no row.
    if (counts == DayCounts{}) continue;
    if (nodeDay) {
      // A statement that has been stepped must be reset before SQLite accepts new bindings.
      nodeDay->reset();
    } else {
      nodeDay.emplace(database_->prepare(daySql));
    }
    nodeDay->bind(1, std::int64_t{node});
    nodeDay->bind(2, isoText(day));
    for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
      nodeDay->bind(static_cast<int>(i + 3), countOf(counts, kDayColumns[i]));
    }
    nodeDay->step();
    // The board's day goes with the node's, in the same transaction.
    constexpr std::size_t kBoardDaysGathered = 512;
    // Several nodes' counts for a day share one entry: 5 from one node and 3 from another become a
    // single 8.
    addCounts(boardDays_[day], counts);
    // Keeps the map small during a long fill: the 513th different day writes them all out.
    if (boardDays_.size() > kBoardDaysGathered) addBoardDays();
  }
}

void HistoryStore::addBoardDays() {
  static const std::string boardSql = addToBoardDaySql();
  std::optional<Statement> boardDay;
  // The day is parameter 1 here and the columns start at 2, as there is no node. The map is
  // cleared only after the last row, so no sum is dropped before it is written.
  for (const auto& [day, counts] : boardDays_) {
    if (boardDay) {
      boardDay->reset();
    } else {
      boardDay.emplace(database_->prepare(boardSql));
    }
    boardDay->bind(1, isoText(day));
    for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
      boardDay->bind(static_cast<int>(i + 2), countOf(counts, kDayColumns[i]));
    }
    boardDay->step();
  }
  boardDays_.clear();
}

Database& HistoryStore::database() {
  // Written first, so that whoever queries through the connection sees board days that agree with
  // the nodes' days.
  addBoardDays();
  return *database_;
}

DayCounts HistoryStore::day(int node, Day day) {
  Statement statement =
      database_->prepare("SELECT " + dayColumnList() + " FROM days WHERE node = ?1 AND day = ?2");
  statement.bind(1, std::int64_t{node});
  statement.bind(2, isoText(day));
  DayCounts counts;
  // A day without a row reads as all zeros.
  if (!statement.step()) return counts;
  for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
    countOf(counts, kDayColumns[i]) = statement.integer(static_cast<int>(i));
  }
  return counts;
}

std::optional<LogMark> HistoryStore::logMark(int node) {
  Statement statement = database_->prepare(
      "SELECT read_position, fingerprint, day, last_stamp, state_record_before, mark_check "
      "FROM logs WHERE node = ?1");
  statement.bind(1, std::int64_t{node});
  if (!statement.step()) return std::nullopt;
  StoredMark stored{
      .node = node, .readPosition = statement.integer(0), .fingerprint = statement.text(1)};
  if (!statement.isNull(2)) stored.day = statement.text(2);
  if (!statement.isNull(3)) stored.lastStamp = statement.text(3);
  if (!statement.isNull(4)) stored.stateRecordBefore = statement.integer(4);
  // The check is computed over the values as stored, before any is parsed, so a day text changed
  // by hand fails here. A missing check fails too.
  if (statement.isNull(5) || statement.integer(5) != markCheck(stored)) {
    throw DatabaseError{DatabaseError::Kind::kNotValid,
                        "the mark of log " + std::to_string(node) + " fails its check"};
  }
  LogMark mark;
  mark.readPosition = stored.readPosition;
  mark.fingerprint = std::move(stored.fingerprint);
  // A day or stamp a person put there in another form counts as none.
  if (stored.day) mark.dayState.day = dayOfIsoText(*stored.day);
  if (stored.lastStamp) mark.dayState.lastStamp = stampOfText(*stored.lastStamp);
  // SQLite's integers are signed: the digest's 64 bits are kept as they are.
  if (stored.stateRecordBefore) {
    // The conversion wraps, so a stored -1 becomes 2^64 - 1, undoing the cast in `setLogMark`.
    mark.stateRecordBefore = static_cast<std::uint64_t>(*stored.stateRecordBefore);
  }
  return mark;
}

void HistoryStore::setLogMark(int node, const LogMark& mark) {
  // The check is computed from the same stored forms that are bound below; `logMark` rebuilds them
  // from the row and must reach the same value.
  StoredMark stored{
      .node = node, .readPosition = mark.readPosition, .fingerprint = mark.fingerprint};
  if (mark.dayState.day) stored.day = isoText(*mark.dayState.day);
  if (mark.dayState.lastStamp != kNoStamp) stored.lastStamp = stampText(mark.dayState.lastStamp);
  if (mark.stateRecordBefore) {
    stored.stateRecordBefore = static_cast<std::int64_t>(*mark.stateRecordBefore);
  }
  Statement statement = database_->prepare(
      "INSERT OR REPLACE INTO logs (node, read_position, fingerprint, day, last_stamp, "
      "state_record_before, mark_check) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  statement.bind(1, std::int64_t{node});
  statement.bind(2, stored.readPosition);
  statement.bindBlob(3, stored.fingerprint);
  if (stored.day) {
    statement.bind(4, *stored.day);
  } else {
    statement.bindNull(4);
  }
  if (stored.lastStamp) {
    statement.bind(5, *stored.lastStamp);
  } else {
    statement.bindNull(5);
  }
  if (stored.stateRecordBefore) {
    statement.bind(6, *stored.stateRecordBefore);
  } else {
    statement.bindNull(6);
  }
  statement.bind(7, markCheck(stored));
  statement.step();
}

void HistoryStore::addEvent(const HistoryEvent& event) { addEventTo(*database_, event); }

void addEventTo(Database& database, const HistoryEvent& event) {
  Statement statement = database.prepare(
      "INSERT INTO events (kind, started, ended, node, detail, reported) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  statement.bind(1, eventKindName(event.kind));
  statement.bind(2, event.started);
  // An empty end is stored as NULL, whereas an empty detail stays an empty text: `hasEvent`
  // compares it with `=`, which never matches NULL.
  if (event.ended.empty()) {
    statement.bindNull(3);
  } else {
    statement.bind(3, event.ended);
  }
  if (event.node) {
    statement.bind(4, std::int64_t{*event.node});
  } else {
    statement.bindNull(4);
  }
  statement.bind(5, event.detail);
  statement.bind(6, event.reported);
  statement.step();
  if (event.reads.empty()) return;
  // Fetched once, before the inserts below can change what SQLite reports as the last row.
  const std::int64_t id = database.singleInteger("SELECT last_insert_rowid()");
  Statement read = database.prepare(
      "INSERT INTO run_logs (event, node, bytes_read, lines_read) VALUES (?1, ?2, ?3, ?4)");
  for (const NodeRead& each : event.reads) {
    read.bind(1, id);
    read.bind(2, std::int64_t{each.node});
    read.bind(3, each.bytesRead);
    read.bind(4, each.linesRead);
    read.step();
    read.reset();
  }
}

bool HistoryStore::hasEvent(EventKind kind, const std::string& started, const std::string& detail) {
  // Only these three values are compared, so events that differ just in end, node or reads count
  // as the same.
  Statement statement = database_->prepare(
      "SELECT 1 FROM events WHERE kind = ?1 AND started = ?2 AND detail = ?3 LIMIT 1");
  statement.bind(1, eventKindName(kind));
  statement.bind(2, started);
  statement.bind(3, detail);
  return statement.step();
}
