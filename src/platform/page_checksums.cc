/*
 * Hashes a database page together with its offset and keeps the result in the page's last eight
 * bytes. Sealing and checking must hash the same bytes with the same offset, or a sound page would
 * fail. Neither checks the page's size, which must be at least eight bytes; isWholePage asks for
 * 512 or more.
 */
#include "platform/page_checksums.h"

#include <cstring>
#include <string_view>

namespace {

constexpr std::size_t kHeaderSize = 100;
constexpr std::size_t kReserveByte = 20;
constexpr std::size_t kSmallestPage = 512;
constexpr std::size_t kLargestPage = 65536;

/// A multiply-and-fold hash over the page's words, seeded by its place: a
/// page of zeros, or a page written where another belongs, fails it.
std::uint64_t checksumOf(std::span<const char> bytes, std::int64_t offset) {
  std::uint64_t hash = 0x9e3779b97f4a7c15ULL ^ static_cast<std::uint64_t>(offset);
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word;
    // Copied because the buffer may not be aligned for a 64-bit read; the word takes the machine's
    // byte order.
    std::memcpy(&word, bytes.data() + at, 8);
    hash = (hash ^ word) * 0x100000001b3ULL;
    hash ^= hash >> 29;
  }
  for (; at < bytes.size(); ++at) {
    hash = (hash ^ static_cast<unsigned char>(bytes[at])) * 0x100000001b3ULL;
  }
  return hash ^ (hash >> 32);
}

}  // namespace

bool headerReservesChecksums(std::span<const char> page) {
  // The length is given so that the closing zero byte counts.
  static constexpr std::string_view kMagic("SQLite format 3\0", 16);
  return page.size() >= kHeaderSize && std::string_view(page.data(), kMagic.size()) == kMagic &&
         static_cast<unsigned char>(page[kReserveByte]) == kPageChecksumBytes;
}

bool isWholePage(std::int64_t offset, std::size_t size) {
  // A power of two shares no bit with the number below it: 4096 & 4095 is 0.
  return size >= kSmallestPage && size <= kLargestPage && (size & (size - 1)) == 0 && offset >= 0 &&
         static_cast<std::uint64_t>(offset) % size == 0;
}

void sealPage(std::span<char> page, std::int64_t offset) {
  const std::size_t body = page.size() - kPageChecksumBytes;
  const std::uint64_t checksum = checksumOf(page.first(body), offset);
  std::memcpy(page.data() + body, &checksum, kPageChecksumBytes);
}

bool pageIsSealed(std::span<const char> page, std::int64_t offset) {
  const std::size_t body = page.size() - kPageChecksumBytes;
  const std::uint64_t checksum = checksumOf(page.first(body), offset);
  return std::memcmp(page.data() + body, &checksum, kPageChecksumBytes) == 0;
}
