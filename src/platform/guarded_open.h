#pragma once

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>

#include "platform/files.h"

/// Opening the files of a BBS folder that others may write to (a folder shared
/// by a group, where anyone of it can put a link or a FIFO in a file's place).
/// A symbolic link is followed only when it belongs to the user running TALLIX,
/// to the owner of the folder that holds it or to root; any other link is
/// refused, as the kernel's protected_symlinks refuses them in sticky folders.
/// The rule holds for every folder on a file's way as for its own name: a path
/// is walked one part at a time from the current folder (from the root for an
/// absolute path), so a link planted as a folder (BACKUP/) is refused too. No open
/// waits: a FIFO or a device is opened without blocking and told apart by the
/// type of what was opened. Every decision is made on descriptors already open
/// (the link's own, then the folder its text names), so a name swapped in
/// between is never taken for the one that was checked.

/// A descriptor closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    reset(other.release());
    return *this;
  }
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1);

 private:
  int fd_;
};

/// The folder part of `path` ("." for a bare name), and its last part.
std::string parentOf(const std::string& path);
std::string nameOf(const std::string& path);

/// Where the folders of a path led, the rule for links kept on the way: the
/// folder that holds its last part, and that part. Nothing is said of the last
/// part itself, which may be missing or a link.
struct GuardedPlace {
  Descriptor folder;  ///< O_PATH
  std::string name;
};

/// The place of `path`; throws `Error` as `openGuarded` does, naming `path`.
GuardedPlace locateGuarded(const std::string& path, FileOperation operation);
/// The same, counting the links followed down from `linksLeft`.
GuardedPlace locateGuarded(const std::string& path, FileOperation operation, int& linksLeft);

/// The folders that hold paths, each walked once under the rule for links and
/// held open (O_PATH) for later looks at the names in it: the logs of a run
/// share one folder, and a look at each of them is then one call. A folder is
/// the one its path led to when first asked for, for as long as this lives
/// (a relative path from the current folder of then). Several threads may ask.
class HeldFolders {
 public:
  /// The folder that holds `path`'s last part, walked the first time it is
  /// asked for; throws as `locateGuarded` does, and a refused walk is walked
  /// again when asked again.
  int folderOf(const std::string& path);

 private:
  std::mutex mutex_;
  /// By the folder's path; never erased, so that a descriptor handed out
  /// stays open.
  std::map<std::string, Descriptor> folders_;
};

/// What is done when the name leads to no file.
enum class WhenMissing {
  kFail,    ///< 53, or 76 when its folder is missing
  kCreate,  ///< created empty (O_EXCL, the open's mode less the umask) and opened
  kReport,  ///< `GuardedFile::file` stays closed
};

/// The mode of a file TALLIX makes that replaces or copies none, before the umask.
inline constexpr mode_t kNewFileMode = 0644;

/// Where a name led once the links allowed were followed.
struct GuardedFile {
  Descriptor folder;     ///< the folder that holds the file (O_PATH)
  std::string name;      ///< the file's name in that folder
  Descriptor file;       ///< the file, opened as asked; closed when missing
  struct stat info {};   ///< the type, owner and mode of `file`
  bool created = false;  ///< made empty by this open (`WhenMissing::kCreate`)
};

/// Opens `path` with `flags` (O_RDONLY, or O_PATH to learn only what stands
/// there), never following a link that another user planted and never
/// blocking (the descriptor is non-blocking). `operation` and `path` name the
/// failure; a file `WhenMissing::kCreate` makes has `createMode`, less the
/// umask. Throws `Error`: 75 for a refused link, the error table's code for
/// what the system refused.
GuardedFile openGuarded(const std::string& path, int flags, WhenMissing whenMissing,
                        FileOperation operation, mode_t createMode = kNewFileMode);

/// Opens `path` for reading as a regular file (75 for anything else), blocking
/// reads from then on.
Descriptor openRegularForReading(const std::string& path, WhenMissing whenMissing,
                                 FileOperation operation);

/// Gives `fd`, a file just made to stand for `old` (its copy or its
/// replacement), `old`'s owner and mode where the system lets it, and never
/// more access than `old` gave: the group's bits only when the group is the
/// old one. Where the owner cannot be given (a run that is not root's), the
/// group still is when the running user belongs to it.
void takeAccessOf(int fd, const struct stat& old);

/// A new file `name` in `folder` that stands for `old`: created empty with
/// room for its owner only, then given `old`'s owner and mode, so that no one
/// else can open it in between. `path` names it in a report.
Descriptor createStandIn(int folder, const std::string& name, const struct stat& old,
                         const std::string& path);
