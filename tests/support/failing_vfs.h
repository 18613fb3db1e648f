#pragma once

#include <string>

/// A SQLite VFS for tests: it wraps the real default one and makes the nth
/// call of one kind fail with the error a failing disk gives (SQLITE_FULL,
/// SQLITE_IOERR_WRITE, SQLITE_CANTOPEN …), so that every database operation
/// of the code under test can be made to fail in turn. Installed as the
/// process's default VFS, it is what every connection opened afterwards uses;
/// unarmed, it only passes each call on.

/// The file operations SQLite asks of its VFS that a disk can fail.
enum class VfsCall { kOpen, kRead, kWrite, kSync, kTruncate, kDelete, kFileSize, kLock, kAccess };

/// "open", "read" …, for test names and reports.
std::string vfsCallName(VfsCall call);

/// Registers the failing VFS as the default one; later calls do nothing.
/// Call before the first connection is opened.
void installFailingVfs();

/// From now on the `nth` call of `call` (counted from 1) returns `error`, a
/// SQLite result code, and the calls after it go through again. Forgets a
/// failure armed before.
void failNthVfsCall(VfsCall call, int nth, int error);

/// Stops the armed failure; true when it was met.
bool disarmVfsFailure();
