#include "history/history_store.h"

#include <utility>

#include "days/day_columns.h"
#include "errors/error.h"
#include "history/schema.h"
#include "records/file_names.h"

namespace {

std::string columnList() {
  std::string list;
  for (const DayColumn& column : kDayColumns) {
    if (!list.empty()) list += ", ";
    list += column.name;
  }
  return list;
}

/// Adds a day's counts to its row, making the row when it is the day's first.
std::string addToDaySql() {
  std::string sql = "INSERT INTO days (node, day, " + columnList() + ") VALUES (?1, ?2";
  for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
    sql += ", ?" + std::to_string(i + 3);
  }
  sql += ") ON CONFLICT (node, day) DO UPDATE SET ";
  for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
    const std::string column(kDayColumns[i].name);
    if (i > 0) sql += ", ";
    sql += column + " = " + column + " + excluded." + column;
  }
  return sql;
}

/// Readies a connection and brings the layout up to date; true for a history
/// that begins now.
bool setUp(Database& database) {
  // A commit is on the disk before it returns: a power loss after it keeps
  // the history, and TALLIX.DAT is replaced only after it.
  database.exec("PRAGMA synchronous = FULL");
  const bool begunAnew = migrateHistory(database) == 0;
  // Reading the layout finds a damaged first page now rather than half way
  // through a run; damage elsewhere shows where it is read.
  database.singleInteger("SELECT count(*) FROM sqlite_schema");
  return begunAnew;
}

OpenedHistory opened(Database database, bool begunAnew, const std::string& now,
                     std::optional<std::string> kept) {
  HistoryStore store(std::move(database));
  if (begunAnew) {
    store.begin();
    store.addEvent(
        {EventKind::kBegunAnew, now, "", kept ? "kept the invalid history as " + *kept : ""});
    store.commit();
  }
  return {std::move(store), std::move(kept)};
}

void removeIfThere(FileSystem& files, const std::string& path) {
  try {
    files.remove(path);
  } catch (const Error& error) {
    if (error.code != error_code::kFileNotFound) throw;
  }
}

DatabaseError unavailable(const Error& error) {
  return {DatabaseError::Kind::kUnavailable,
          error.detail.empty() ? "error #" + std::to_string(error.code) : error.detail};
}

}  // namespace

std::string eventKindName(EventKind kind) {
  switch (kind) {
    case EventKind::kRun: return "run";
    case EventKind::kReset: return "reset";
    case EventKind::kReplacedLog: return "replaced log";
    case EventKind::kBegunAnew: return "begun anew";
  }
  return "";
}

HistoryStore::HistoryStore(Database database)
    : database_(std::make_unique<Database>(std::move(database))) {}

HistoryStore::~HistoryStore() {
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
      inTransaction_(std::exchange(other.inTransaction_, false)) {}

HistoryStore& HistoryStore::operator=(HistoryStore&& other) noexcept {
  std::swap(database_, other.database_);
  std::swap(inTransaction_, other.inTransaction_);
  return *this;
}

void HistoryStore::begin() {
  database_->exec("BEGIN IMMEDIATE");
  inTransaction_ = true;
}

void HistoryStore::commit() {
  database_->exec("COMMIT");
  inTransaction_ = false;
}

void HistoryStore::rollback() {
  inTransaction_ = false;
  database_->exec("ROLLBACK");
}

void HistoryStore::addToDay(int node, Day day, const DayCounts& counts) {
  addToDays(node, {{day, counts}});
}

void HistoryStore::addToDays(int node, const DaysCounted& days) {
  static const std::string sql = addToDaySql();
  // Prepared once for all the days: a first fill adds years of them.
  std::optional<Statement> statement;
  for (const auto& [day, counts] : days) {
    if (counts == DayCounts{}) continue;
    if (statement) {
      statement->reset();
    } else {
      statement.emplace(database_->prepare(sql));
    }
    statement->bind(1, std::int64_t{node});
    statement->bind(2, isoText(day));
    for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
      statement->bind(static_cast<int>(i + 3), countOf(counts, kDayColumns[i]));
    }
    statement->step();
  }
}

DayCounts HistoryStore::day(int node, Day day) {
  Statement statement =
      database_->prepare("SELECT " + columnList() + " FROM days WHERE node = ?1 AND day = ?2");
  statement.bind(1, std::int64_t{node});
  statement.bind(2, isoText(day));
  DayCounts counts;
  if (!statement.step()) return counts;
  for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
    countOf(counts, kDayColumns[i]) = statement.integer(static_cast<int>(i));
  }
  return counts;
}

std::optional<LogMark> HistoryStore::logMark(int node) {
  Statement statement = database_->prepare(
      "SELECT read_position, fingerprint, day, last_stamp, state_record_before FROM logs "
      "WHERE node = ?1");
  statement.bind(1, std::int64_t{node});
  if (!statement.step()) return std::nullopt;
  LogMark mark;
  mark.readPosition = statement.integer(0);
  mark.fingerprint = statement.text(1);
  // A day or stamp a person put there in another form counts as none.
  if (!statement.isNull(2)) mark.dayState.day = dayOfIsoText(statement.text(2));
  if (!statement.isNull(3)) mark.dayState.lastStamp = stampOfText(statement.text(3));
  // SQLite's integers are signed: the digest's 64 bits are kept as they are.
  if (!statement.isNull(4)) {
    mark.stateRecordBefore = static_cast<std::uint64_t>(statement.integer(4));
  }
  return mark;
}

void HistoryStore::setLogMark(int node, const LogMark& mark) {
  Statement statement = database_->prepare(
      "INSERT OR REPLACE INTO logs (node, read_position, fingerprint, day, last_stamp, "
      "state_record_before) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  statement.bind(1, std::int64_t{node});
  statement.bind(2, mark.readPosition);
  statement.bindBlob(3, mark.fingerprint);
  if (mark.dayState.day) {
    statement.bind(4, isoText(*mark.dayState.day));
  } else {
    statement.bindNull(4);
  }
  if (mark.dayState.lastStamp != kNoStamp) {
    statement.bind(5, stampText(mark.dayState.lastStamp));
  } else {
    statement.bindNull(5);
  }
  if (mark.stateRecordBefore) {
    statement.bind(6, static_cast<std::int64_t>(*mark.stateRecordBefore));
  } else {
    statement.bindNull(6);
  }
  statement.step();
}

void HistoryStore::addEvent(const HistoryEvent& event) {
  Statement statement = database_->prepare(
      "INSERT INTO events (kind, started, ended, node, detail) VALUES (?1, ?2, ?3, ?4, ?5)");
  statement.bind(1, eventKindName(event.kind));
  statement.bind(2, event.started);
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
  statement.step();
  if (event.reads.empty()) return;
  const std::int64_t id = database_->singleInteger("SELECT last_insert_rowid()");
  Statement read = database_->prepare(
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
  Statement statement = database_->prepare(
      "SELECT 1 FROM events WHERE kind = ?1 AND started = ?2 AND detail = ?3 LIMIT 1");
  statement.bind(1, eventKindName(kind));
  statement.bind(2, started);
  statement.bind(3, detail);
  return statement.step();
}

std::string keepInvalidHistory(const std::string& path, FileSystem& files) {
  try {
    std::string kept;
    for (int number = 1; kept.empty(); ++number) {
      try {
        // A copy with the file's own owner and mode: what it held is the
        // board's, for the same eyes.
        files.copyToNew(path, invalidCopyName(path, number));
        kept = invalidCopyName(path, number);
      } catch (const Error& error) {
        if (error.code != error_code::kFileExists) throw;
      }
    }
    // The journal goes too: rolled back into the new file, it would corrupt it.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) removeIfThere(files, path + suffix);
    files.remove(path);
    return kept;
  } catch (const Error& error) {
    throw unavailable(error);
  }
}

OpenedHistory openHistory(const std::string& path, FileSystem& files, const std::string& now,
                          int busyWaitMilliseconds) {
  try {
    Database database(files, path, DatabaseAccess::kReadWrite, busyWaitMilliseconds);
    const bool begunAnew = setUp(database);
    return opened(std::move(database), begunAnew, now, std::nullopt);
  } catch (const DatabaseError& error) {
    if (error.kind != DatabaseError::Kind::kNotValid) throw;
  }
  std::string kept = keepInvalidHistory(path, files);
  Database database(files, path, DatabaseAccess::kReadWrite, busyWaitMilliseconds);
  const bool begunAnew = setUp(database);
  return opened(std::move(database), begunAnew, now, std::move(kept));
}
