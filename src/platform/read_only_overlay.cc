/*
 * A read takes each block from written_ if it is there and from the base file otherwise; a write
 * first copies the block it touches into written_ and changes it there. size_ and baseLimit_ carry
 * what writes and truncations did to the length and to how much of the base still shows. Unlocking
 * to kNone drops all three, so the next reading starts from the base again.
 */
#include "platform/read_only_overlay.h"

#include <algorithm>
#include <cstring>

ReadOnlyOverlay::ReadOnlyOverlay(std::unique_ptr<DatabaseFile> base) : base_(std::move(base)) {}

std::int64_t ReadOnlyOverlay::baseSize() { return base_ ? base_->size() : 0; }

std::int64_t ReadOnlyOverlay::size() { return size_ >= 0 ? size_ : baseSize(); }

void ReadOnlyOverlay::readBase(char* buffer, std::int64_t size, std::int64_t offset) {
  // Nothing at or past baseLimit_ comes from the base: with a limit of 10, a block read at 4096
  // has fromBase 0 and is all zeros.
  const std::int64_t fromBase = std::max<std::int64_t>(0, std::min(size, baseLimit_ - offset));
  std::size_t got = 0;
  if (base_ && fromBase > 0)
    got = base_->readAt(buffer, static_cast<std::size_t>(fromBase), offset);
  std::memset(buffer + got, 0, static_cast<std::size_t>(size) - got);
}

// A new block is filled from the base before it is handed out, so a write of a few bytes keeps its
// neighbours.
std::string& ReadOnlyOverlay::blockAt(std::int64_t block) {
  auto found = written_.find(block);
  if (found != written_.end()) return found->second;
  std::string bytes(static_cast<std::size_t>(kBlock), '\0');
  readBase(bytes.data(), kBlock, block * kBlock);
  return written_.emplace(block, std::move(bytes)).first->second;
}

std::size_t ReadOnlyOverlay::readAt(char* buffer, std::size_t size, std::int64_t offset) {
  const std::int64_t end = std::min(offset + static_cast<std::int64_t>(size), this->size());
  if (offset >= end) return 0;
  for (std::int64_t at = offset; at < end;) {
    const std::int64_t block = at / kBlock;
    const std::int64_t within = at - block * kBlock;
    const std::int64_t count = std::min(end - at, kBlock - within);
    auto found = written_.find(block);
    if (found != written_.end()) {
      std::memcpy(buffer + (at - offset), found->second.data() + within,
                  static_cast<std::size_t>(count));
    } else {
      readBase(buffer + (at - offset), count, at);
    }
    at += count;
  }
  return static_cast<std::size_t>(end - offset);
}

void ReadOnlyOverlay::writeAt(std::string_view bytes, std::int64_t offset) {
  const std::int64_t end = offset + static_cast<std::int64_t>(bytes.size());
  for (std::int64_t at = offset; at < end;) {
    const std::int64_t block = at / kBlock;
    const std::int64_t within = at - block * kBlock;
    const std::int64_t count = std::min(end - at, kBlock - within);
    std::memcpy(blockAt(block).data() + within, bytes.data() + (at - offset),
                static_cast<std::size_t>(count));
    at += count;
  }
  size_ = std::max(size(), end);
}

void ReadOnlyOverlay::truncate(std::int64_t size) {
  const std::int64_t now = this->size();
  if (size >= now) return;
  // The block the new end falls in keeps only what stands before it.
  if (size % kBlock != 0) {
    std::string& last = blockAt(size / kBlock);
    std::fill(last.begin() + static_cast<std::ptrdiff_t>(size % kBlock), last.end(), '\0');
  }
  // Rounded up, so the block the end falls in stays: size 10 gives 1 and keeps block 0, size 8192
  // gives 2 and drops block 2 onwards.
  written_.erase(written_.lower_bound((size + kBlock - 1) / kBlock), written_.end());
  size_ = size;
  // Without the lower limit, a later write past the end would bring the base's cut-off bytes back
  // into view.
  baseLimit_ = std::min(baseLimit_, size);
}

// The level asked for is not looked at: once kShared is held on the base, further calls succeed
// without touching it.
bool ReadOnlyOverlay::lock(DatabaseLock) {
  if (!base_) return true;
  if (!sharedOnDisk_) {
    if (!base_->lock(DatabaseLock::kShared)) return false;
    sharedOnDisk_ = true;
  }
  return true;
}

void ReadOnlyOverlay::unlock(DatabaseLock level) {
  // Stepping down to another level keeps the written blocks and the base's lock.
  if (level != DatabaseLock::kNone) return;
  written_.clear();
  size_ = -1;
  baseLimit_ = kNoLimit;
  if (base_ && sharedOnDisk_) base_->unlock(DatabaseLock::kNone);
  sharedOnDisk_ = false;
}

bool ReadOnlyOverlay::reservedByAnyone() { return base_ ? base_->reservedByAnyone() : false; }
