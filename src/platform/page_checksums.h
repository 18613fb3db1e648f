#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

/// A checksum in the last bytes of every page of a database file: SQLite
/// keeps none of its own, so a flipped bit would otherwise be read as a
/// count. SQLite leaves those bytes to us when the database reserves them
/// (byte 20 of its header); a page that fails its checksum is damage.

/// The bytes at the end of each page that hold its checksum.
inline constexpr int kPageChecksumBytes = 8;

/// Whether `page` looks like a database header that reserves the checksum's
/// bytes: pages of a database that does not are written and read as they are.
bool headerReservesChecksums(std::span<const char> page);

/// Whether a read or write of `size` bytes at `offset` is one whole page.
bool isWholePage(std::int64_t offset, std::size_t size);

/// Writes the checksum of the page numbered from 1 by its place into its
/// last bytes.
void sealPage(std::span<char> page, std::int64_t offset);

/// Whether the page's last bytes hold its checksum.
bool pageIsSealed(std::span<const char> page, std::int64_t offset);
