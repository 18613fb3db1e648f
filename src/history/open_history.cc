#include "history/open_history.h"

#include <utility>

#include "errors/error.h"
#include "history/schema.h"
#include "records/file_names.h"

namespace {

/// Where a history begun anew is made before it takes the old one's place.
std::string anewPath(const std::string& path) { return path + ".anew"; }

/// What the history's change stamp was when this program last left it whole.
std::string checkedPath(const std::string& path) { return path + ".checked"; }

/// The note's length, always the same, so that it is written over in place.
constexpr std::size_t kNoteSize = 96;

constexpr const char* kBesideTheDatabase[] = {"-journal", "-wal", "-shm"};

void removeIfThere(FileSystem& files, const std::string& path) {
  try {
    files.remove(path);
  } catch (const Error& error) {
    if (error.code != error_code::kFileNotFound) throw;
  }
}

/// Removes the files SQLite keeps beside the database at `path`.
void removeWhatStandsBeside(FileSystem& files, const std::string& path) {
  for (const char* suffix : kBesideTheDatabase) removeIfThere(files, path + suffix);
}

DatabaseError unavailable(const Error& error) {
  return {DatabaseError::Kind::kUnavailable,
          error.detail.empty() ? "error #" + std::to_string(error.code) : error.detail};
}

std::string stampLeft(FileSystem& files, const std::string& path) {
  try {
    const std::unique_ptr<InputFile> note = files.openForReading(checkedPath(path));
    std::string bytes(kNoteSize, '\0');
    bytes.resize(note->read(bytes.data(), bytes.size()));
    bytes.erase(bytes.find_last_not_of(' ') + 1);
    return bytes;
  } catch (const Error&) {
    // No note: the history is checked whole.
    return "";
  }
}

void noteStamp(FileSystem& files, const std::string& path) {
  try {
    std::string note = files.changeStampOf(path).value_or("");
    if (note.size() > kNoteSize) return;
    note.resize(kNoteSize, ' ');
    try {
      files.overwrite(checkedPath(path), note);
    } catch (const Error& error) {
      if (error.code != error_code::kFileNotFound) throw;
      files.createNew(checkedPath(path), note);
    }
  } catch (const Error&) {
    // Without the note the next run reads the whole history to check it.
  }
}

/// Reads every page of a history that is not as this program left it: one
/// another program wrote, or a run cut off left with its journal. Damage
/// anywhere in it shows now, not in a form read months later.
void checkWholeUnlessAsLeft(Database& database, FileSystem& files, const std::string& path) {
  const std::optional<std::string> stamp = files.changeStampOf(path);
  if (stamp && *stamp == stampLeft(files, path)) return;
  Statement check = database.prepare("PRAGMA quick_check(1)");
  const std::string verdict = check.step() ? check.text(0) : "";
  if (verdict != "ok") throw DatabaseError{DatabaseError::Kind::kNotValid, "damaged: " + verdict};
  noteStamp(files, path);
}

/// Readies a connection, checks the history and brings its layout up to
/// date. A history made now records so with `keptDetail`.
void setUp(Database& database, FileSystem& files, const std::string& path, const std::string& now,
           const std::string& keptDetail) {
  // A commit is on the disk before it returns: a power loss after it keeps
  // the history, and TALLIX.DAT is replaced only after it.
  database.exec("PRAGMA synchronous = FULL");
  // The rollback journal, whoever set another mode: what readers and a run
  // cut off rely on. A database left in WAL mode is read, and turned back,
  // holding it alone: its files keep no shared memory for WAL's readers.
  database.exec("PRAGMA locking_mode = EXCLUSIVE");
  database.exec("PRAGMA journal_mode = DELETE");
  database.exec("PRAGMA locking_mode = NORMAL");
  const int found = migrateHistory(database, files, [&](Database& made) {
    addEventTo(made, {.kind = EventKind::kBegunAnew, .started = now, .detail = keptDetail});
  });
  if (found == 0) {
    // An empty file of someone else's keeps its own page size.
    checkLayoutIsOurs(database, files, kHistoryVersion);
    return;
  }
  checkWholeUnlessAsLeft(database, files, path);
}

/// What a run cut off while it kept a history aside left: the new history,
/// whole, once the old one was moved away; otherwise a start of one, which
/// goes.
void finishKeepingAside(const std::string& path, FileSystem& files) {
  const std::string anew = anewPath(path);
  if (!files.entryExists(anew)) return;
  if (!files.entryExists(path)) return files.renameWithoutReplacing(anew, path);
  removeWhatStandsBeside(files, anew);
  files.remove(anew);
}

HistoryStore storeOf(Database database, FileSystem& files, const std::string& path) {
  return HistoryStore(std::move(database), [&files, path] { noteStamp(files, path); });
}

}  // namespace

std::string keepInvalidHistory(const std::string& path, FileSystem& files, const std::string& now,
                               int busyWaitMilliseconds) {
  try {
    const std::string anew = anewPath(path);
    for (int number = 1;; ++number) {
      const std::string kept = invalidCopyName(path, number);
      if (files.entryExists(kept)) continue;
      removeWhatStandsBeside(files, anew);
      removeIfThere(files, anew);
      {
        Database made(files, anew, DatabaseAccess::kReadWrite, busyWaitMilliseconds);
        setUp(made, files, anew, now, "kept the invalid history as " + kept);
      }
      // The journal goes first: rolled back into the new history, it would
      // damage it.
      removeWhatStandsBeside(files, path);
      try {
        // Moved, not copied: its owner, mode and holes stay as they were.
        files.renameWithoutReplacing(path, kept);
      } catch (const Error& error) {
        // Someone took the name meanwhile: the new history named it.
        if (error.code != error_code::kFileExists) throw;
        continue;
      }
      files.renameWithoutReplacing(anew, path);
      return kept;
    }
  } catch (const Error& error) {
    throw unavailable(error);
  }
}

OpenedHistory openHistory(const std::string& path, FileSystem& files, const std::string& now,
                          int busyWaitMilliseconds) {
  try {
    finishKeepingAside(path, files);
    try {
      Database database(files, path, DatabaseAccess::kReadWrite, busyWaitMilliseconds);
      setUp(database, files, path, now, "");
      return {storeOf(std::move(database), files, path), std::nullopt};
    } catch (const DatabaseError& error) {
      if (error.kind != DatabaseError::Kind::kNotValid) throw;
    }
    std::string kept = keepInvalidHistory(path, files, now, busyWaitMilliseconds);
    Database database(files, path, DatabaseAccess::kReadWrite, busyWaitMilliseconds);
    setUp(database, files, path, now, "");
    return {storeOf(std::move(database), files, path), std::move(kept)};
  } catch (const Error& error) {
    throw unavailable(error);
  }
}
