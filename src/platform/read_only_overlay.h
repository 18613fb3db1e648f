#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "platform/files.h"

/// A database file as a connection that only reads sees it: read from the
/// disk, while whatever SQLite writes to it stays in memory. A writer cut off
/// leaves a journal that SQLite must play back before it may read; a reader
/// plays it back here, for itself alone, and leaves the file and the journal
/// as they are for the writer's next run.
class ReadOnlyOverlay final : public DatabaseFile {
 public:
  /// `base` may be null: a file that is not on the disk, kept in memory.
  explicit ReadOnlyOverlay(std::unique_ptr<DatabaseFile> base);

  std::size_t readAt(char* buffer, std::size_t size, std::int64_t offset) override;
  void writeAt(std::string_view bytes, std::int64_t offset) override;
  void truncate(std::int64_t size) override;
  void sync() override {}
  std::int64_t size() override;
  /// Shared is taken on the disk, so that a writer waits for the reading;
  /// what is above it is this reader's own, since it changes nothing there.
  bool lock(DatabaseLock level) override;
  /// Once the reading ends, what was played back goes: the next reading
  /// sees the disk, and plays back a journal still there anew.
  void unlock(DatabaseLock level) override;
  bool reservedByAnyone() override;

 private:
  static constexpr std::int64_t kBlock = 4096;
  std::string& blockAt(std::int64_t block);
  /// Reads `size` bytes of the disk's file, zeros past its end or a truncation.
  void readBase(char* buffer, std::int64_t size, std::int64_t offset);
  static constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();
  std::int64_t baseSize();

  std::unique_ptr<DatabaseFile> base_;
  std::map<std::int64_t, std::string> written_;
  /// The file's size once SQLite wrote or truncated it; the disk's until then.
  std::int64_t size_ = -1;
  /// Below it, what was not written is the disk's; above it, zeros.
  std::int64_t baseLimit_ = kNoLimit;
  bool sharedOnDisk_ = false;
};
