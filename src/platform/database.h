#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/page_checksums.h"

/// A SQLite database file, through SQLite's C API and nothing else: the one
/// place that calls it. SQLite reaches its files only through the
/// `FileSystem` the database is opened on. Every failure throws `DatabaseError`; a database is
/// never checked beforehand.

struct sqlite3;
struct sqlite3_stmt;

/// Why a database operation failed. The history is kept beside the state
/// file and may fail on its own without ending a run, so it has its own type.
struct DatabaseError {
  enum class Kind {
    kNotValid,     ///< SQLite read the file as not a database, or as corrupt
    kUnavailable,  ///< it cannot be opened, read or written (a missing file,
                   ///< a read-only folder, a full disk, a reader held it too long)
  };
  Kind kind = Kind::kUnavailable;
  /// SQLite's reason, and the system's where there is one: "unable to open
  /// database file: Permission denied".
  std::string reason;
};

enum class DatabaseAccess {
  kReadWrite,  ///< created empty when missing
  kReadOnly,   ///< never created and never written, not even its journal
};

class Statement;

/// One open connection. Readers and the writer meet under SQLite's own
/// locking: an operation that finds the database locked waits up to
/// `busyWait` milliseconds before it fails.
class Database {
 public:
  /// `files` must outlive the connection.
  Database(FileSystem& files, const std::string& path, DatabaseAccess access,
           int busyWaitMilliseconds);
  ~Database();
  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  /// Runs one or more statements that return no rows the caller needs.
  void exec(std::string_view sql);
  /// One statement, to bind and step.
  Statement prepare(std::string_view sql);
  /// The single integer the query `sql` returns (a PRAGMA's value, a count).
  std::int64_t singleInteger(std::string_view sql);

  /// The bytes the database reserves at the end of each page: those of the
  /// pages' checksums (`kPageChecksumBytes`) where they are kept. Read once
  /// the database's first page has been.
  int reservedBytesPerPage();
  /// Asks for `bytes` at the end of each page of a database yet to be made,
  /// or of the copy a VACUUM makes.
  void reserveBytesPerPage(int bytes);

 private:
  friend class Statement;
  [[noreturn]] void fail(int result) const;
  sqlite3* handle_ = nullptr;
};

/// A prepared statement of `Database`; it must not outlive its database.
class Statement {
 public:
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  /// Parameters are numbered from 1, as in SQL's "?1".
  void bind(int parameter, std::int64_t value);
  void bind(int parameter, std::string_view text);
  void bindBlob(int parameter, std::string_view bytes);
  void bindNull(int parameter);

  /// Runs the statement to its next row: true when there is one to read.
  bool step();
  /// Makes the statement ready to run again with new parameters.
  void reset();

  /// Columns of the current row, numbered from 0.
  int columns() const;
  bool isNull(int column) const;
  std::int64_t integer(int column) const;
  std::string text(int column) const;

 private:
  friend class Database;
  Statement(Database& database, sqlite3_stmt* statement);
  Database* database_;
  sqlite3_stmt* statement_;
};

/// A transaction that takes the write lock at once (so that it waits for
/// readers at its start, not half way); rolled back unless committed.
class Transaction {
 public:
  explicit Transaction(Database& database);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();

 private:
  Database& database_;
  bool open_ = true;
};
