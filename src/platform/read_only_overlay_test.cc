/*
 * Runs the overlay over a 5000-byte file held in memory. Each case makes its change under a lock,
 * reads the result before and after unlocking to kShared, then unlocks to kNone and expects the
 * disk's bytes again. DiskFile notes the lock calls that reach it, and sets a flag if a write,
 * truncation or sync does.
 */
#include "platform/read_only_overlay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

/// A file of the disk, in memory, that records whether it was written.
class DiskFile final : public DatabaseFile {
 public:
  // The flag belongs to the caller, which can still read it after giving this object to an
  // overlay.
  explicit DiskFile(std::string bytes, bool& written)
      : bytes_(std::move(bytes)), written_(written) {}
  std::size_t readAt(char* buffer, std::size_t size, std::int64_t offset) override {
    const auto at = static_cast<std::size_t>(offset);
    if (at >= bytes_.size()) return 0;
    return bytes_.copy(buffer, size, at);
  }
  void writeAt(std::string_view, std::int64_t) override { written_ = true; }
  void truncate(std::int64_t) override { written_ = true; }
  void sync() override { written_ = true; }
  std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }
  bool lock(DatabaseLock level) override {
    locks.push_back(level);
    return true;
  }
  void unlock(DatabaseLock level) override { locks.push_back(level); }
  bool reservedByAnyone() override { return false; }
  std::vector<DatabaseLock> locks;

 private:
  std::string bytes_;
  bool& written_;
};

// The buffer is cut to the count readAt returns, so a short read fails the comparison by its
// length.
std::string readAll(ReadOnlyOverlay& file) {
  std::string bytes(static_cast<std::size_t>(file.size()), '?');
  bytes.resize(file.readAt(bytes.data(), bytes.size(), 0));
  return bytes;
}

TEST(ReadOnlyOverlay, WritesStayInMemoryUntilTheReadingEnds) {
  const std::string disk = std::string(5000, 'd');
  struct Case {
    const char* name;
    std::function<void(ReadOnlyOverlay&)> change;
    std::string expected;
  };
  // Offset 4095 is the last byte of block 0, so "WW" is split between two blocks: 4095 + 2 + 903
  // makes 5000.
  const Case cases[] = {
      {"a write within", [](ReadOnlyOverlay& f) { f.writeAt("WW", 4095); },
       std::string(4095, 'd') + "WW" + std::string(903, 'd')},
      {"a write past the end", [](ReadOnlyOverlay& f) { f.writeAt("E", 5002); },
       std::string(5000, 'd') + std::string(2, '\0') + "E"},
      {"a truncation", [](ReadOnlyOverlay& f) { f.truncate(10); }, std::string(10, 'd')},
      {"a truncation, then a write beyond it: zeros between",
       [](ReadOnlyOverlay& f) {
         // This leaves baseLimit_ at 10, so block 1, first touched by the write at 4100, starts as
         // zeros and not as the disk's 'd'.
         f.truncate(10);
         f.writeAt("X", 4100);
       },
       std::string(10, 'd') + std::string(4090, '\0') + "X"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    bool written = false;
    auto base = std::make_unique<DiskFile>(disk, written);
    // Taken before the move: the overlay then owns the object, and the reference holds for as long
    // as it lives.
    DiskFile& seen = *base;
    ReadOnlyOverlay file(std::move(base));
    ASSERT_TRUE(file.lock(DatabaseLock::kShared));
    ASSERT_TRUE(file.lock(DatabaseLock::kExclusive));
    each.change(file);
    EXPECT_EQ(readAll(file), each.expected);
    file.unlock(DatabaseLock::kShared);
    EXPECT_EQ(readAll(file), each.expected);
    file.unlock(DatabaseLock::kNone);
    EXPECT_EQ(readAll(file), disk);
    EXPECT_FALSE(written);
    // Only the shared lock ever reaches the disk.
    EXPECT_EQ(seen.locks, (std::vector<DatabaseLock>{DatabaseLock::kShared, DatabaseLock::kNone}));
  }
}

}  // namespace
