#pragma once

#include <optional>
#include <string>

#include "history/history_store.h"
#include "platform/files.h"

/// Opening TALLIX.DB: a history is trusted only once it is seen to be ours
/// and whole. What is not (damage, a file of anyone else's, a layout no
/// TALLIX made) is kept aside under a name of its own and the history begun
/// anew, which the next scan fills from the logs.

/// A store opened by `openHistory`, and the name an invalid TALLIX.DB was kept
/// under when it had to be begun anew.
struct OpenedHistory {
  HistoryStore store;
  std::optional<std::string> keptInvalidAs;
};

/// Opens (creating it when missing) and brings up to the current layout the
/// history at `path`; a history begun anew records that as an event at `now`.
/// It must be ours (`checkLayoutIsOurs`), and whole wherever it is not as
/// this program left it (another program wrote it, or a run was cut off):
/// then every page is read and checked. A history that is not is kept
/// (`keepInvalidHistory`) and begun anew.
/// Throws `DatabaseError` (unavailable) when the history cannot be opened or
/// written: a read-only folder, a full disk, a reader that holds it past
/// `busyWaitMilliseconds`, a layout of a later version. The run decides what
/// that costs; TALLIX.DAT does not depend on it.
OpenedHistory openHistory(const std::string& path, FileSystem& files, const std::string& now,
                          int busyWaitMilliseconds = kHistoryBusyWaitMilliseconds);

/// Keeps the invalid history at `path` under the first free ".invalid" name
/// (".invalid.2", …) and puts a new one in its place whose first event says
/// so, at `now`. A history is made beside it first and moved in once the old
/// one is moved away, so that a run cut off anywhere leaves either the old
/// history, to be kept again, or the new one whole with its event: never a
/// copy made twice, nor a new history that does not say what it kept. For
/// damage that shows in the middle of a run, too. Returns the name it was
/// kept under; `DatabaseError` (unavailable) when it cannot.
std::string keepInvalidHistory(const std::string& path, FileSystem& files, const std::string& now,
                               int busyWaitMilliseconds = kHistoryBusyWaitMilliseconds);
