#include "platform/database.h"

#include <sqlite3.h>

#include <optional>
#include <string_view>
#include <utility>

#include "platform/database_files.h"

namespace {

DatabaseError::Kind kindOf(int result) {
  const int primary = result & 0xff;
  // A page that fails its checksum is damage, as SQLite's own finds are.
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || result == SQLITE_IOERR_DATA
             ? DatabaseError::Kind::kNotValid
             : DatabaseError::Kind::kUnavailable;
}

/// Whether the operating system's reason says more than SQLite's own words.
bool failedInTheSystem(int result) {
  const int primary = result & 0xff;
  return primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_FULL ||
         primary == SQLITE_READONLY;
}

DatabaseError errorOf(sqlite3* handle, int result) {
  std::string reason = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(result);
  const std::optional<DatabaseFileFailure> failure = lastDatabaseFileFailure();
  if (failedInTheSystem(result) && failure) {
    // What stands at a name is told with the name: a journal may be the one.
    reason =
        failure->refused ? failure->name + ": " + failure->reason : reason + ": " + failure->reason;
  }
  return DatabaseError{kindOf(result), std::move(reason)};
}

}  // namespace

Database::Database(FileSystem& files, const std::string& path, DatabaseAccess access,
                   int busyWaitMilliseconds) {
  forgetDatabaseFileFailure();
  // A reader is a writer to SQLite, so that it plays back a journal a writer
  // cut off left; its files take nothing of it.
  const bool reading = access == DatabaseAccess::kReadOnly;
  // A connection is used by one thread at a time: SQLite need not lock it.
  const int flags = SQLITE_OPEN_NOMUTEX |
                    (reading ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  const int result =
      sqlite3_open_v2(path.c_str(), &handle_, flags,
                      reading ? databaseReaderFilesOf(files) : databaseFilesOf(files));
  if (result != SQLITE_OK) {
    DatabaseError error = errorOf(handle_, result);
    sqlite3_close(handle_);
    handle_ = nullptr;
    throw error;
  }
  sqlite3_extended_result_codes(handle_, 1);
  // A database that is not ours may hold what runs on reading: nothing of
  // its schema is trusted, and nothing can write past SQLite's own checks.
  sqlite3_db_config(handle_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(handle_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_busy_timeout(handle_, busyWaitMilliseconds);
  // No statement of a reader's changes anything, even in memory.
  if (reading) exec("PRAGMA query_only = 1");
}

int Database::reservedBytesPerPage() {
  int reserved = -1;
  const int result = sqlite3_file_control(handle_, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved);
  if (result != SQLITE_OK) fail(result);
  return reserved;
}

void Database::reserveBytesPerPage(int bytes) {
  const int result = sqlite3_file_control(handle_, "main", SQLITE_FCNTL_RESERVE_BYTES, &bytes);
  if (result != SQLITE_OK) fail(result);
}

Database::~Database() {
  // A statement still alive keeps the connection until it is finalised.
  if (handle_ != nullptr) sqlite3_close_v2(handle_);
}

Database::Database(Database&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) sqlite3_close_v2(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

void Database::fail(int result) const { throw errorOf(handle_, result); }

void Database::exec(std::string_view sql) {
  forgetDatabaseFileFailure();
  const std::string statements(sql);
  const int result = sqlite3_exec(handle_, statements.c_str(), nullptr, nullptr, nullptr);
  if (result != SQLITE_OK) fail(result);
}

Statement Database::prepare(std::string_view sql) {
  forgetDatabaseFileFailure();
  sqlite3_stmt* statement = nullptr;
  const int result =
      sqlite3_prepare_v2(handle_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
  if (result != SQLITE_OK) fail(result);
  return Statement(*this, statement);
}

std::int64_t Database::singleInteger(std::string_view sql) {
  Statement statement = prepare(sql);
  return statement.step() ? statement.integer(0) : 0;
}

Statement::Statement(Database& database, sqlite3_stmt* statement)
    : database_(&database), statement_(statement) {}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement::Statement(Statement&& other) noexcept
    : database_(other.database_), statement_(std::exchange(other.statement_, nullptr)) {}

void Statement::bind(int parameter, std::int64_t value) {
  const int result = sqlite3_bind_int64(statement_, parameter, value);
  if (result != SQLITE_OK) database_->fail(result);
}

void Statement::bind(int parameter, std::string_view text) {
  const int result = sqlite3_bind_text64(statement_, parameter, text.data(), text.size(),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
  if (result != SQLITE_OK) database_->fail(result);
}

void Statement::bindBlob(int parameter, std::string_view bytes) {
  // A blob of no bytes is still a blob, not NULL: SQLite needs a pointer.
  static constexpr char kNothing = 0;
  const int result =
      sqlite3_bind_blob64(statement_, parameter, bytes.empty() ? &kNothing : bytes.data(),
                          bytes.size(), SQLITE_TRANSIENT);
  if (result != SQLITE_OK) database_->fail(result);
}

void Statement::bindNull(int parameter) {
  const int result = sqlite3_bind_null(statement_, parameter);
  if (result != SQLITE_OK) database_->fail(result);
}

bool Statement::step() {
  forgetDatabaseFileFailure();
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  database_->fail(result);
}

void Statement::reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

int Statement::columns() const { return sqlite3_column_count(statement_); }

bool Statement::isNull(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::string Statement::text(int column) const {
  // Blob bytes as they are: a fingerprint may hold any byte, NUL included.
  const void* bytes = sqlite3_column_blob(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  return bytes == nullptr ? std::string() : std::string(static_cast<const char*>(bytes), size);
}

Transaction::Transaction(Database& database) : database_(database) {
  database_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (!open_) return;
  // A failed rollback leaves nothing to do: SQLite rolls back what is not
  // committed when the connection closes, or the next opener does.
  try {
    database_.exec("ROLLBACK");
  } catch (const DatabaseError&) {
  }
}

void Transaction::commit() {
  database_.exec("COMMIT");
  open_ = false;
}
