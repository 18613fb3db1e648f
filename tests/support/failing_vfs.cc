/*
 * Puts a layer between SQLite and its default VFS that can make one chosen call fail.
 * installFailingVfs registers the layer as the new default; after that each file SQLite opens
 * through it is a ShimFile wrapping the real one. failNthVfsCall arms a failure, the shim
 * functions of the failable kinds ask failsNow before passing their call on, and disarmVfsFailure
 * clears it and tells whether it happened. With nothing armed, calls simply reach the real VFS.
 */
#include "support/failing_vfs.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

/// The one armed failure. SQLite's VFS is the process's own, so this is too.
struct ArmedFailure {
  bool armed = false;
  // Set once the failure has been given out; later calls of the same kind then succeed again.
  bool met = false;
  VfsCall call = VfsCall::kOpen;
  // Matching calls still to come, counting the one that fails.
  int remaining = 0;
  int error = SQLITE_OK;
};
ArmedFailure failure;

sqlite3_vfs* realVfs = nullptr;

/// Whether this call is the one to fail.
bool failsNow(VfsCall call) {
  // Calls of other kinds leave the count alone. Armed with 3, remaining goes 3, 2, 1 over two
  // calls that pass, and the third brings it to 0 and fails.
  if (!failure.armed || failure.met || failure.call != call) return false;
  if (--failure.remaining > 0) return false;
  failure.met = true;
  return true;
}

/// An open file of the failing VFS: the real VFS's file follows it in the
/// space SQLite gives for it.
struct ShimFile {
  // Must stay the first member: SQLite knows only the sqlite3_file pointer, and realOf casts that
  // same address back to a ShimFile.
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* realOf(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file)->real; }
const sqlite3_io_methods& methodsOf(sqlite3_file* file) { return *realOf(file)->pMethods; }

int shimClose(sqlite3_file* file) { return methodsOf(file).xClose(realOf(file)); }

int shimRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  // An armed failure returns before the real method is called, so the file and the buffer stay
  // untouched. The other failable methods below work the same way.
  if (failsNow(VfsCall::kRead)) return failure.error;
  return methodsOf(file).xRead(realOf(file), buffer, amount, offset);
}

int shimWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  if (failsNow(VfsCall::kWrite)) return failure.error;
  return methodsOf(file).xWrite(realOf(file), buffer, amount, offset);
}

int shimTruncate(sqlite3_file* file, sqlite3_int64 size) {
  if (failsNow(VfsCall::kTruncate)) return failure.error;
  return methodsOf(file).xTruncate(realOf(file), size);
}

int shimSync(sqlite3_file* file, int flags) {
  if (failsNow(VfsCall::kSync)) return failure.error;
  return methodsOf(file).xSync(realOf(file), flags);
}

int shimFileSize(sqlite3_file* file, sqlite3_int64* size) {
  if (failsNow(VfsCall::kFileSize)) return failure.error;
  return methodsOf(file).xFileSize(realOf(file), size);
}

int shimLock(sqlite3_file* file, int level) {
  if (failsNow(VfsCall::kLock)) return failure.error;
  return methodsOf(file).xLock(realOf(file), level);
}

// Unlocking cannot be made to fail: VfsCall has no kind for it, and the call is passed on without
// asking failsNow.
int shimUnlock(sqlite3_file* file, int level) {
  return methodsOf(file).xUnlock(realOf(file), level);
}

int shimCheckReservedLock(sqlite3_file* file, int* reserved) {
  return methodsOf(file).xCheckReservedLock(realOf(file), reserved);
}

int shimFileControl(sqlite3_file* file, int operation, void* argument) {
  return methodsOf(file).xFileControl(realOf(file), operation, argument);
}

int shimSectorSize(sqlite3_file* file) { return methodsOf(file).xSectorSize(realOf(file)); }

int shimDeviceCharacteristics(sqlite3_file* file) {
  return methodsOf(file).xDeviceCharacteristics(realOf(file));
}

int shimShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** mapped) {
  return methodsOf(file).xShmMap(realOf(file), region, size, extend, mapped);
}

int shimShmLock(sqlite3_file* file, int offset, int count, int flags) {
  return methodsOf(file).xShmLock(realOf(file), offset, count, flags);
}

void shimShmBarrier(sqlite3_file* file) { methodsOf(file).xShmBarrier(realOf(file)); }

int shimShmUnmap(sqlite3_file* file, int deleteFlag) {
  return methodsOf(file).xShmUnmap(realOf(file), deleteFlag);
}

int shimFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pages) {
  return methodsOf(file).xFetch(realOf(file), offset, amount, pages);
}

int shimUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
  return methodsOf(file).xUnfetch(realOf(file), offset, page);
}

// Version 3 of the methods, as the unix VFS's: every call is passed on.
const sqlite3_io_methods kShimMethods = {3,
                                         shimClose,
                                         shimRead,
                                         shimWrite,
                                         shimTruncate,
                                         shimSync,
                                         shimFileSize,
                                         shimLock,
                                         shimUnlock,
                                         shimCheckReservedLock,
                                         shimFileControl,
                                         shimSectorSize,
                                         shimDeviceCharacteristics,
                                         shimShmMap,
                                         shimShmLock,
                                         shimShmBarrier,
                                         shimShmUnmap,
                                         shimFetch,
                                         shimUnfetch};

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* shim = reinterpret_cast<ShimFile*>(file);
  // The real file starts right behind the ShimFile, in the extra room that szOsFile asks for in
  // installFailingVfs.
  shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
  // Cleared so that the test after xOpen can tell whether the real VFS set any methods.
  shim->real->pMethods = nullptr;
  // No methods: SQLite closes nothing of a file that did not open.
  file->pMethods = nullptr;
  if (failsNow(VfsCall::kOpen)) return failure.error;
  const int result = realVfs->xOpen(realVfs, name, shim->real, flags, outFlags);
  // The methods decide here, not the result: SQLite calls xClose even after a failed open when
  // pMethods is set, and the real file then needs that close.
  if (shim->real->pMethods != nullptr) {
    // The methods passed on are those of version 3, as the unix VFS's are.
    if (shim->real->pMethods->iVersion < 3) {
      std::fputs("failing VFS: the real VFS's files have methods before version 3\n", stderr);
      std::abort();
    }
    file->pMethods = &kShimMethods;
  }
  return result;
}

int shimDelete(sqlite3_vfs*, const char* name, int syncDirectory) {
  if (failsNow(VfsCall::kDelete)) return failure.error;
  return realVfs->xDelete(realVfs, name, syncDirectory);
}

int shimAccess(sqlite3_vfs*, const char* name, int flags, int* result) {
  if (failsNow(VfsCall::kAccess)) return failure.error;
  return realVfs->xAccess(realVfs, name, flags, result);
}

// This and the functions below hand the real VFS its own pointer, not the shim's, because its
// methods may read their settings from the structure they are given.
int shimFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return realVfs->xFullPathname(realVfs, name, size, out);
}

void* shimDlOpen(sqlite3_vfs*, const char* name) { return realVfs->xDlOpen(realVfs, name); }
void shimDlError(sqlite3_vfs*, int size, char* out) { realVfs->xDlError(realVfs, size, out); }
void (*shimDlSym(sqlite3_vfs*, void* library, const char* symbol))(void) {
  return realVfs->xDlSym(realVfs, library, symbol);
}
void shimDlClose(sqlite3_vfs*, void* library) { realVfs->xDlClose(realVfs, library); }

int shimRandomness(sqlite3_vfs*, int size, char* out) {
  return realVfs->xRandomness(realVfs, size, out);
}

int shimSleep(sqlite3_vfs*, int microseconds) { return realVfs->xSleep(realVfs, microseconds); }

int shimCurrentTime(sqlite3_vfs*, double* now) { return realVfs->xCurrentTime(realVfs, now); }

int shimGetLastError(sqlite3_vfs*, int size, char* out) {
  return realVfs->xGetLastError(realVfs, size, out);
}

int shimCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
  return realVfs->xCurrentTimeInt64(realVfs, now);
}

// SQLite keeps the pointer it is registered with, so this has to outlive every connection and
// cannot be a local of installFailingVfs.
sqlite3_vfs shimVfs;

}  // namespace

std::string vfsCallName(VfsCall call) {
  switch (call) {
    case VfsCall::kOpen: return "open";
    case VfsCall::kRead: return "read";
    case VfsCall::kWrite: return "write";
    case VfsCall::kSync: return "sync";
    case VfsCall::kTruncate: return "truncate";
    case VfsCall::kDelete: return "delete";
    case VfsCall::kFileSize: return "file size";
    case VfsCall::kLock: return "lock";
    case VfsCall::kAccess: return "access";
  }
  // Reached only by a value outside the enumeration. Having no default case lets the compiler warn
  // when a new kind is missing above.
  return "";
}

void installFailingVfs() {
  // A second installation would find the shim as the default VFS and make it its own real one, so
  // every call would recurse without end.
  if (realVfs != nullptr) return;
  realVfs = sqlite3_vfs_find(nullptr);
  // Version 2 is the first with xCurrentTimeInt64, which the shim announces and passes on.
  if (realVfs == nullptr || realVfs->iVersion < 2) throw std::logic_error("no default VFS");
  shimVfs = {};
  shimVfs.iVersion = 2;
  // SQLite allocates this many bytes for each file. With 8-byte pointers a ShimFile takes 16, so a
  // real size of 120 would give 136.
  shimVfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + realVfs->szOsFile;
  shimVfs.mxPathname = realVfs->mxPathname;
  shimVfs.zName = "tallix-failing";
  shimVfs.xOpen = shimOpen;
  shimVfs.xDelete = shimDelete;
  shimVfs.xAccess = shimAccess;
  shimVfs.xFullPathname = shimFullPathname;
  shimVfs.xDlOpen = shimDlOpen;
  shimVfs.xDlError = shimDlError;
  shimVfs.xDlSym = shimDlSym;
  shimVfs.xDlClose = shimDlClose;
  shimVfs.xRandomness = shimRandomness;
  shimVfs.xSleep = shimSleep;
  shimVfs.xCurrentTime = shimCurrentTime;
  shimVfs.xGetLastError = shimGetLastError;
  shimVfs.xCurrentTimeInt64 = shimCurrentTimeInt64;
  // The 1 makes the shim the default, so connections opened without naming a VFS go through it.
  if (sqlite3_vfs_register(&shimVfs, 1) != SQLITE_OK) throw std::logic_error("VFS not registered");
}

void failNthVfsCall(VfsCall call, int nth, int error) {
  // Replaces whatever was armed before, including its count. An nth of 1 fails the very next call
  // of that kind.
  failure = {.armed = true, .met = false, .call = call, .remaining = nth, .error = error};
}

bool disarmVfsFailure() {
  // Read before the reset clears it. False means that fewer than nth such calls were made, so the
  // test never met its failure.
  const bool met = failure.met;
  failure = {};
  return met;
}
