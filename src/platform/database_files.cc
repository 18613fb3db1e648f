#include "platform/database_files.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <utility>

#include "errors/error.h"
#include "platform/guarded_open.h"
#include "platform/page_checksums.h"
#include "platform/read_only_overlay.h"

namespace {

thread_local std::optional<DatabaseFileFailure> lastFailure;

void noteFailure(const Error& error, const char* path) {
  const std::size_t colon = error.detail.rfind(": ");
  lastFailure = DatabaseFileFailure{
      .name = path != nullptr ? nameOf(path) : std::string(),
      .reason = colon == std::string::npos ? "error #" + std::to_string(error.code)
                                           : error.detail.substr(colon + 2),
      .refused = error.code == error_code::kPathAccess,
  };
}

/// A file SQLite keeps without a name, for a statement or a sort: in memory,
/// seen by nobody else.
class MemoryFile final : public DatabaseFile {
 public:
  std::size_t readAt(char* buffer, std::size_t size, std::int64_t offset) override {
    const auto at = static_cast<std::size_t>(offset);
    if (at >= bytes_.size()) return 0;
    const std::size_t got = std::min(size, bytes_.size() - at);
    std::memcpy(buffer, bytes_.data() + at, got);
    return got;
  }
  void writeAt(std::string_view bytes, std::int64_t offset) override {
    const auto at = static_cast<std::size_t>(offset);
    if (bytes_.size() < at + bytes.size()) bytes_.resize(at + bytes.size());
    bytes_.replace(at, bytes.size(), bytes);
  }
  void truncate(std::int64_t size) override {
    bytes_.resize(std::min(bytes_.size(), static_cast<std::size_t>(size)));
  }
  void sync() override {}
  std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }
  bool lock(DatabaseLock) override { return true; }
  void unlock(DatabaseLock) override {}
  bool reservedByAnyone() override { return false; }

 private:
  std::string bytes_;
};

/// What SQLite allocates for an open file: its own header, then ours.
struct OpenFile {
  sqlite3_file base;
  struct Held {
    std::unique_ptr<DatabaseFile> file;
    std::string path;
    FileSystem* files;
    bool deleteOnClose;
    /// The database itself, not its journal or a file beside it: only its
    /// pages carry checksums.
    bool mainDatabase;
    /// Its header reserves the checksums' bytes.
    bool checksums;
  } * held;
};

OpenFile::Held& heldOf(sqlite3_file* file) { return *reinterpret_cast<OpenFile*>(file)->held; }
DatabaseFile& fileOf(sqlite3_file* file) { return *heldOf(file).file; }
const char* pathOf(sqlite3_file* file) {
  return reinterpret_cast<OpenFile*>(file)->held->path.c_str();
}

/// Runs `operation`, turning what it throws into `failed` (or SQLite's own
/// code for memory), so that nothing is thrown through SQLite.
template <typename Operation>
int guarded(const char* path, int failed, Operation&& operation) {
  try {
    return operation();
  } catch (const Error& error) {
    noteFailure(error, path);
    return error.code == error_code::kDiskFull ? SQLITE_FULL : failed;
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  } catch (...) {
    return failed;
  }
}

int fileClose(sqlite3_file* file) {
  std::unique_ptr<OpenFile::Held> held(reinterpret_cast<OpenFile*>(file)->held);
  held->file.reset();
  if (!held->deleteOnClose) return SQLITE_OK;
  return guarded(held->path.c_str(), SQLITE_IOERR_DELETE, [&] {
    held->files->remove(held->path);
    return SQLITE_OK;
  });
}

/// Takes note of whether the database's header, read or about to be
/// written, reserves the bytes of the pages' checksums.
void noteHeader(OpenFile::Held& held, std::span<const char> bytes, sqlite3_int64 offset) {
  if (held.mainDatabase && offset == 0 && bytes.size() >= 100) {
    held.checksums = headerReservesChecksums(bytes);
  }
}

/// Damage found in a page of the database: SQLite is told it is the disk's.
int damaged(const OpenFile::Held& held, std::string reason) {
  lastFailure = DatabaseFileFailure{
      .name = nameOf(held.path),
      .reason = std::move(reason),
      .refused = true,
  };
  return SQLITE_IOERR_DATA;
}

int fileRead(sqlite3_file* file, void* buffer, int size, sqlite3_int64 offset) {
  return guarded(pathOf(file), SQLITE_IOERR_READ, [&] {
    char* bytes = static_cast<char*>(buffer);
    const auto wanted = static_cast<std::size_t>(size);
    const std::size_t got = fileOf(file).readAt(bytes, wanted, offset);
    OpenFile::Held& held = heldOf(file);
    if (got != wanted) {
      // SQLite reads past the end of a file as zeros, and wants to be told;
      // but a page of the database that is there only in part was cut short.
      std::memset(bytes + got, 0, wanted - got);
      if (got > 0 && held.checksums && isWholePage(offset, wanted)) {
        return damaged(held, "page " + std::to_string(offset / size + 1) + " is cut short");
      }
      return SQLITE_IOERR_SHORT_READ;
    }
    const std::span<const char> page(bytes, wanted);
    noteHeader(held, page, offset);
    if (held.checksums && isWholePage(offset, wanted) && !pageIsSealed(page, offset)) {
      return damaged(held, "page " + std::to_string(offset / size + 1) + " fails its checksum");
    }
    return SQLITE_OK;
  });
}

int fileWrite(sqlite3_file* file, const void* buffer, int size, sqlite3_int64 offset) {
  return guarded(pathOf(file), SQLITE_IOERR_WRITE, [&] {
    const std::string_view bytes(static_cast<const char*>(buffer), static_cast<std::size_t>(size));
    OpenFile::Held& held = heldOf(file);
    noteHeader(held, bytes, offset);
    if (!held.checksums || !isWholePage(offset, bytes.size())) {
      fileOf(file).writeAt(bytes, offset);
      return SQLITE_OK;
    }
    std::string sealed(bytes);
    sealPage(sealed, offset);
    fileOf(file).writeAt(sealed, offset);
    return SQLITE_OK;
  });
}

int fileTruncate(sqlite3_file* file, sqlite3_int64 size) {
  return guarded(pathOf(file), SQLITE_IOERR_TRUNCATE, [&] {
    fileOf(file).truncate(size);
    return SQLITE_OK;
  });
}

int fileSync(sqlite3_file* file, int /*flags*/) {
  return guarded(pathOf(file), SQLITE_IOERR_FSYNC, [&] {
    fileOf(file).sync();
    return SQLITE_OK;
  });
}

int fileSize(sqlite3_file* file, sqlite3_int64* size) {
  return guarded(pathOf(file), SQLITE_IOERR_FSTAT, [&] {
    *size = fileOf(file).size();
    return SQLITE_OK;
  });
}

int fileLock(sqlite3_file* file, int level) {
  return guarded(pathOf(file), SQLITE_IOERR_LOCK, [&] {
    return fileOf(file).lock(static_cast<DatabaseLock>(level)) ? SQLITE_OK : SQLITE_BUSY;
  });
}

int fileUnlock(sqlite3_file* file, int level) {
  return guarded(pathOf(file), SQLITE_IOERR_UNLOCK, [&] {
    fileOf(file).unlock(static_cast<DatabaseLock>(level));
    return SQLITE_OK;
  });
}

int fileCheckReservedLock(sqlite3_file* file, int* reserved) {
  return guarded(pathOf(file), SQLITE_IOERR_CHECKRESERVEDLOCK, [&] {
    *reserved = fileOf(file).reservedByAnyone() ? 1 : 0;
    return SQLITE_OK;
  });
}

int fileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }

int fileSectorSize(sqlite3_file*) { return 4096; }

/// A write of a sector damages no other: what SQLite's own builds assume of
/// a disk, so that the journal holds what theirs would.
int fileDeviceCharacteristics(sqlite3_file*) { return SQLITE_IOCAP_POWERSAFE_OVERWRITE; }

const sqlite3_io_methods kFileMethods = {
    .iVersion = 1,
    .xClose = fileClose,
    .xRead = fileRead,
    .xWrite = fileWrite,
    .xTruncate = fileTruncate,
    .xSync = fileSync,
    .xFileSize = fileSize,
    .xLock = fileLock,
    .xUnlock = fileUnlock,
    .xCheckReservedLock = fileCheckReservedLock,
    .xFileControl = fileControl,
    .xSectorSize = fileSectorSize,
    .xDeviceCharacteristics = fileDeviceCharacteristics,
    .xShmMap = nullptr,
    .xShmLock = nullptr,
    .xShmBarrier = nullptr,
    .xShmUnmap = nullptr,
    .xFetch = nullptr,
    .xUnfetch = nullptr,
};

/// What a VFS of ours serves: a file system, to a connection that writes or
/// to one that only reads (`ReadOnlyOverlay`).
struct Served {
  FileSystem* files;
  bool reading;
};

FileSystem& filesOf(sqlite3_vfs* vfs) { return *static_cast<Served*>(vfs->pAppData)->files; }
bool reading(sqlite3_vfs* vfs) { return static_cast<Served*>(vfs->pAppData)->reading; }

DatabaseFileAccess accessOf(int flags) {
  if ((flags & SQLITE_OPEN_READONLY) != 0) return DatabaseFileAccess::kReadOnly;
  return (flags & SQLITE_OPEN_CREATE) != 0 ? DatabaseFileAccess::kCreate
                                           : DatabaseFileAccess::kReadWrite;
}

/// A file a reader opens, as it stands on the disk; a file SQLite would make
/// (none that a reader needs) is its own, in memory.
std::unique_ptr<DatabaseFile> readOnlyIfThere(FileSystem& files, const std::string& path,
                                              const std::string& database, bool create) {
  if (create && !files.entryExists(path)) return nullptr;
  return files.openDatabaseFile(path, DatabaseFileAccess::kReadOnly, database);
}

int vfsOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  file->pMethods = nullptr;  // SQLite closes only a file whose open succeeded
  return guarded(name, SQLITE_CANTOPEN, [&] {
    auto held = std::make_unique<OpenFile::Held>();
    held->files = &filesOf(vfs);
    if (name == nullptr) {
      held->file = std::make_unique<MemoryFile>();
    } else {
      held->path = name;
      // What SQLite keeps beside the database gets the database's access.
      const bool beside = (flags & SQLITE_OPEN_MAIN_DB) == 0;
      const std::string database = beside ? sqlite3_filename_database(name) : std::string();
      if (reading(vfs)) {
        held->file = std::make_unique<ReadOnlyOverlay>(
            readOnlyIfThere(*held->files, held->path, database, (flags & SQLITE_OPEN_CREATE) != 0));
      } else {
        held->file = held->files->openDatabaseFile(held->path, accessOf(flags), database);
      }
      held->deleteOnClose = (flags & SQLITE_OPEN_DELETEONCLOSE) != 0;
      held->mainDatabase = !beside;
    }
    reinterpret_cast<OpenFile*>(file)->held = held.release();
    file->pMethods = &kFileMethods;
    if (outFlags != nullptr) *outFlags = flags;
    return SQLITE_OK;
  });
}

int vfsDelete(sqlite3_vfs* vfs, const char* name, int /*syncFolder*/) {
  // A reader's playback of a journal leaves it for its writer.
  if (reading(vfs)) return SQLITE_OK;
  // The file system's deletion lasts through a power loss by itself.
  return guarded(name, SQLITE_IOERR_DELETE, [&] {
    try {
      filesOf(vfs).remove(name);
    } catch (const Error& error) {
      if (error.code == error_code::kFileNotFound || error.code == error_code::kPathNotFound) {
        return SQLITE_IOERR_DELETE_NOENT;
      }
      throw;
    }
    return SQLITE_OK;
  });
}

int vfsAccess(sqlite3_vfs* vfs, const char* name, int /*flags*/, int* result) {
  // Only whether something stands there: what it is, the open finds out.
  return guarded(name, SQLITE_IOERR_ACCESS, [&] {
    *result = filesOf(vfs).entryExists(name) ? 1 : 0;
    return SQLITE_OK;
  });
}

int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  // Names are used as the configuration composed them, as every file's are.
  const std::size_t length = std::strlen(name);
  if (length + 1 > static_cast<std::size_t>(size)) return SQLITE_CANTOPEN;
  std::memcpy(out, name, length + 1);
  return SQLITE_OK;
}

/// What has nothing to do with files SQLite's own VFS does.
sqlite3_vfs* systemVfs() { return sqlite3_vfs_find(nullptr); }

void* vfsDlOpen(sqlite3_vfs*, const char*) { return nullptr; }
void vfsDlError(sqlite3_vfs*, int size, char* out) {
  sqlite3_snprintf(size, out, "extensions are not loaded");
}
void (*vfsDlSym(sqlite3_vfs*, void*, const char*))(void) { return nullptr; }
void vfsDlClose(sqlite3_vfs*, void*) {}
int vfsRandomness(sqlite3_vfs*, int size, char* out) {
  return systemVfs()->xRandomness(systemVfs(), size, out);
}
int vfsSleep(sqlite3_vfs*, int microseconds) {
  return systemVfs()->xSleep(systemVfs(), microseconds);
}
int vfsCurrentTime(sqlite3_vfs*, double* now) {
  return systemVfs()->xCurrentTime(systemVfs(), now);
}
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
  return systemVfs()->xCurrentTimeInt64(systemVfs(), now);
}
/// The reason is in `lastDatabaseFileFailure`, not in a system error number.
int vfsGetLastError(sqlite3_vfs*, int, char*) { return 0; }

struct Registered {
  std::string name;
  Served served;
  sqlite3_vfs vfs;
};

const char* registeredFor(FileSystem& files, bool forReading) {
  static std::mutex mutex;
  // Kept for the process: a file system that goes leaves a VFS that nothing
  // opens through, one that comes where it stood takes that VFS over.
  static std::map<std::pair<FileSystem*, bool>, std::unique_ptr<Registered>> registered;
  const std::lock_guard<std::mutex> hold(mutex);
  std::unique_ptr<Registered>& entry = registered[{&files, forReading}];
  if (entry) return entry->name.c_str();
  entry = std::make_unique<Registered>();
  entry->name = "tallix-" + std::to_string(registered.size());
  entry->served = Served{.files = &files, .reading = forReading};
  entry->vfs = sqlite3_vfs{
      .iVersion = 2,
      .szOsFile = sizeof(OpenFile),
      .mxPathname = 4096,
      .pNext = nullptr,
      .zName = entry->name.c_str(),
      .pAppData = &entry->served,
      .xOpen = vfsOpen,
      .xDelete = vfsDelete,
      .xAccess = vfsAccess,
      .xFullPathname = vfsFullPathname,
      .xDlOpen = vfsDlOpen,
      .xDlError = vfsDlError,
      .xDlSym = vfsDlSym,
      .xDlClose = vfsDlClose,
      .xRandomness = vfsRandomness,
      .xSleep = vfsSleep,
      .xCurrentTime = vfsCurrentTime,
      .xGetLastError = vfsGetLastError,
      .xCurrentTimeInt64 = vfsCurrentTimeInt64,
      .xSetSystemCall = nullptr,
      .xGetSystemCall = nullptr,
      .xNextSystemCall = nullptr,
  };
  if (sqlite3_vfs_register(&entry->vfs, 0) != SQLITE_OK) throw std::bad_alloc();
  return entry->name.c_str();
}

}  // namespace

const char* databaseFilesOf(FileSystem& files) { return registeredFor(files, false); }

const char* databaseReaderFilesOf(FileSystem& files) { return registeredFor(files, true); }

void forgetDatabaseFileFailure() { lastFailure.reset(); }

std::optional<DatabaseFileFailure> lastDatabaseFileFailure() { return lastFailure; }
