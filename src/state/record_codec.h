#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// The 132-byte records of the state file, as fixed-width little-endian fields.
/// Statistics files written years ago must read and write byte for byte, so the
/// codec decodes every byte into a field and encodes every field back: a record
/// decoded and encoded again is the record that was read.

inline constexpr std::size_t kRecordLength = 132;
using RecordBytes = std::array<std::uint8_t, kRecordLength>;

/// Record 1. Texts hold all the bytes of their fields, padding included; when
/// encoded they are padded with blanks or cut to their widths (84, 10, 8, 10, 8).
struct HeaderRecord {
  std::string marker;
  std::string lastRunDate;
  std::string lastRunTime;
  std::string startDate;
  std::string startTime;
  /// Bytes TALLIX never writes itself: they go back as they were read.
  std::array<std::uint8_t, 12> tail{};
};

/// The fields that follow a node's counts. Only node 1's record uses them: they
/// are the date range and the six counters of the whole BBS.
struct CommonTotals {
  std::string fromDate;  ///< 13 bytes
  std::string toDate;    ///< 13 bytes
  std::int16_t doors = 0;
  std::int16_t newUsers = 0;
  std::int16_t uploads = 0;
  std::int16_t downloads = 0;
  std::int16_t messages = 0;
  std::int16_t minutesLogged = 0;
  bool operator==(const CommonTotals&) const = default;
};

/// Record n + 1, for node n. Arrays are 0-based as in `RunTotals`.
struct NodeRecord {
  std::int32_t logLength = 0;
  std::int32_t readPosition = 0;
  std::array<std::int16_t, 12> speed{};
  std::array<std::int16_t, 7> weekday{};
  std::array<std::int16_t, 24> hour{};
  CommonTotals common;
  bool operator==(const NodeRecord&) const = default;
};

/// Record `number` (from 1) of a state file's bytes; what lies beyond their
/// end reads as zero bytes.
RecordBytes recordIn(std::string_view file, int number);
/// Puts record `number` into a state file's bytes, which grow by zero bytes
/// when the record lies beyond their end.
void putRecord(std::string& file, int number, const RecordBytes& record);

HeaderRecord decodeHeader(const RecordBytes& bytes);
RecordBytes encodeHeader(const HeaderRecord& header);

NodeRecord decodeNode(const RecordBytes& bytes);
RecordBytes encodeNode(const NodeRecord& node);

/// The 16-bit field value of a count: rounded to the nearest whole number,
/// halves to even, held at 32767 or -32768 when beyond them; NaN gives 0.
/// Every count goes to the file through here.
std::int16_t storedCount(float count);
