#pragma once

#include <optional>
#include <string>

#include "platform/files.h"

/// SQLite's files through a `FileSystem`: a SQLite VFS of the program's own,
/// through which SQLite opens, reads, writes, flushes, locks, sizes and
/// deletes every file it uses, the database, its journal and any other. Each
/// open is the file system's guarded open of every other file, so a link
/// another user planted or a FIFO at a name SQLite uses costs only the
/// history, and what was checked is what SQLite uses. Files SQLite keeps
/// without a name (its temporary ones) are kept in memory. The tests' fake
/// file system serves SQLite through it as the real one does, failures and
/// power cuts included; a second operating system needs no VFS of its own.

/// The name of the VFS over `files`, registered with SQLite at the first call
/// for `files`; `files` must outlive every connection opened through it.
const char* databaseFilesOf(FileSystem& files);
/// The same for a connection that only reads: the files are opened read-only
/// and stay as they are, and what SQLite writes stays in memory
/// (`ReadOnlyOverlay`), so that it may read a database whose writer was cut
/// off with a journal left to play back.
const char* databaseReaderFilesOf(FileSystem& files);

/// What the file system said when an operation of SQLite's last failed on
/// this thread.
struct DatabaseFileFailure {
  /// The last part of the file's name ("TALLIX.DB-journal").
  std::string name;
  /// The system's reason, or why what stands at the name was refused.
  std::string reason;
  /// The file was refused for what stands at its name (a link of another
  /// user, a FIFO), not for what the system said.
  bool refused = false;
};

/// Forgets the last failure, before an operation whose own is wanted.
void forgetDatabaseFileFailure();
std::optional<DatabaseFileFailure> lastDatabaseFileFailure();
