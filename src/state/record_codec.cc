/*
 * Translates between fixed 132-byte records and the header and node structs, and finds records by
 * number in a file held as a string. A header is blank-padded text plus a raw tail; a node is
 * little-endian integers around two text dates. Decoding and encoding share one set of offsets, so
 * a layout change belongs in the constants and in both directions. To update a record, take it
 * with `recordIn`, decode, change, encode, and store it with `putRecord`; `storedCount` fits a
 * float total into a 16-bit field.
 */
#include "state/record_codec.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// A text field's first byte, counted from 0 in the record, and its fixed width in bytes.
struct TextField {
  std::size_t at;
  std::size_t width;
};

constexpr TextField kMarker{0, 84};
constexpr TextField kLastRunDate{84, 10};
constexpr TextField kLastRunTime{94, 8};
constexpr TextField kStartDate{102, 10};
constexpr TextField kStartTime{112, 8};
constexpr std::size_t kTailAt = 120;
static_assert(kStartTime.at + kStartTime.width == kTailAt);
// The tail must fill the record exactly, 132 - 120 = 12 bytes, or the copies in `decodeHeader` and
// `encodeHeader` would miss bytes or overrun.
static_assert(kTailAt + std::tuple_size_v<decltype(HeaderRecord::tail)> == kRecordLength);

// Node layout. The count tables lie back to back at two bytes a count: 12 speeds from 8 end at 32,
// 7 weekdays end at 46, 24 hours end at 94, where the dates begin.
constexpr std::size_t kLogLengthAt = 0;
constexpr std::size_t kReadPositionAt = 4;
constexpr std::size_t kSpeedAt = 8;
constexpr std::size_t kWeekdayAt = 32;
constexpr std::size_t kHourAt = 46;
constexpr TextField kFromDate{94, 13};
constexpr TextField kToDate{107, 13};
constexpr std::size_t kDoorsAt = 120;
constexpr std::size_t kNewUsersAt = 122;
constexpr std::size_t kUploadsAt = 124;
constexpr std::size_t kDownloadsAt = 126;
constexpr std::size_t kMessagesAt = 128;
constexpr std::size_t kMinutesLoggedAt = 130;
static_assert(kHourAt + 2 * 24 == kFromDate.at);
static_assert(kMinutesLoggedAt + 2 == kRecordLength);

// Text longer than the field is cut, so it cannot spill into the next one; shorter text is padded
// with blanks, which also clear the zero bytes there. Eight characters in a field of 10 get two
// blanks.
void putText(RecordBytes& bytes, TextField field, std::string_view text) {
  std::size_t used = std::min(field.width, text.size());
  auto start = bytes.begin() + field.at;
  std::copy_n(text.begin(), used, start);
  std::fill(start + used, start + field.width, static_cast<std::uint8_t>(' '));
}

// Returns the full width, padding included, so callers that compare or print the text must allow
// for blanks at its end.
std::string textAt(const RecordBytes& bytes, TextField field) {
  auto start = bytes.begin() + field.at;
  return std::string(start, start + field.width);
}

// Low byte first: -2 is FFFE and is stored as FE FF.
void putInt16(RecordBytes& bytes, std::size_t at, std::int16_t value) {
  auto bits = static_cast<std::uint16_t>(value);
  bytes[at] = static_cast<std::uint8_t>(bits);
  bytes[at + 1] = static_cast<std::uint8_t>(bits >> 8);
}

// The sign comes back only in the last cast: FE FF is first assembled as 65534, then becomes -2.
std::int16_t int16At(const RecordBytes& bytes, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8));
}

void putInt32(RecordBytes& bytes, std::size_t at, std::int32_t value) {
  auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// Each byte is widened to 32 unsigned bits before the shift; as a plain int, a top byte of 80 or
// more would be shifted into the sign bit.
std::int32_t int32At(const RecordBytes& bytes, std::size_t at) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

// Count i goes to `at + 2 * i`, so the last hour lies at 46 + 46 = 92. N comes from the array
// passed in.
template <std::size_t N>
void putCounts(RecordBytes& bytes, std::size_t at, const std::array<std::int16_t, N>& counts) {
  for (std::size_t i = 0; i < N; ++i) putInt16(bytes, at + 2 * i, counts[i]);
}

// N cannot be deduced from the arguments, so the caller names it; a number that differs from the
// member's size does not compile.
template <std::size_t N>
std::array<std::int16_t, N> countsAt(const RecordBytes& bytes, std::size_t at) {
  std::array<std::int16_t, N> counts;
  for (std::size_t i = 0; i < N; ++i) counts[i] = int16At(bytes, at + 2 * i);
  return counts;
}

}  // namespace

// Nothing is validated here: the marker is returned as found, and judging it is left to the
// caller.
HeaderRecord decodeHeader(const RecordBytes& bytes) {
  HeaderRecord header;
  header.marker = textAt(bytes, kMarker);
  header.lastRunDate = textAt(bytes, kLastRunDate);
  header.lastRunTime = textAt(bytes, kLastRunTime);
  header.startDate = textAt(bytes, kStartDate);
  header.startTime = textAt(bytes, kStartTime);
  std::copy_n(bytes.begin() + kTailAt, header.tail.size(), header.tail.begin());
  return header;
}

// The text fields and the tail together cover all 132 bytes, so no byte keeps its initial zero
// unless the tail holds one.
RecordBytes encodeHeader(const HeaderRecord& header) {
  RecordBytes bytes{};
  putText(bytes, kMarker, header.marker);
  putText(bytes, kLastRunDate, header.lastRunDate);
  putText(bytes, kLastRunTime, header.lastRunTime);
  putText(bytes, kStartDate, header.startDate);
  putText(bytes, kStartTime, header.startTime);
  std::copy(header.tail.begin(), header.tail.end(), bytes.begin() + kTailAt);
  return bytes;
}

// Counts are read as signed, so a stored FFFF comes back as -1, not 65535.
NodeRecord decodeNode(const RecordBytes& bytes) {
  NodeRecord node;
  node.logLength = int32At(bytes, kLogLengthAt);
  node.readPosition = int32At(bytes, kReadPositionAt);
  node.speed = countsAt<12>(bytes, kSpeedAt);
  node.weekday = countsAt<7>(bytes, kWeekdayAt);
  node.hour = countsAt<24>(bytes, kHourAt);
  CommonTotals& common = node.common;
  common.fromDate = textAt(bytes, kFromDate);
  common.toDate = textAt(bytes, kToDate);
  common.doors = int16At(bytes, kDoorsAt);
  common.newUsers = int16At(bytes, kNewUsersAt);
  common.uploads = int16At(bytes, kUploadsAt);
  common.downloads = int16At(bytes, kDownloadsAt);
  common.messages = int16At(bytes, kMessagesAt);
  common.minutesLogged = int16At(bytes, kMinutesLoggedAt);
  return node;
}

// Mirrors `decodeNode` field by field; a field added to one must be added to the other, or it is
// lost when a record is read and written back.
RecordBytes encodeNode(const NodeRecord& node) {
  RecordBytes bytes{};
  putInt32(bytes, kLogLengthAt, node.logLength);
  putInt32(bytes, kReadPositionAt, node.readPosition);
  putCounts(bytes, kSpeedAt, node.speed);
  putCounts(bytes, kWeekdayAt, node.weekday);
  putCounts(bytes, kHourAt, node.hour);
  const CommonTotals& common = node.common;
  putText(bytes, kFromDate, common.fromDate);
  putText(bytes, kToDate, common.toDate);
  putInt16(bytes, kDoorsAt, common.doors);
  putInt16(bytes, kNewUsersAt, common.newUsers);
  putInt16(bytes, kUploadsAt, common.uploads);
  putInt16(bytes, kDownloadsAt, common.downloads);
  putInt16(bytes, kMessagesAt, common.messages);
  putInt16(bytes, kMinutesLoggedAt, common.minutesLogged);
  return bytes;
}

std::int16_t storedCount(float count) {
  // Must come first: NaN passes through the clamp unchanged, and converting it to an integer is
  // undefined.
  if (std::isnan(count)) return 0;
  // The default rounding mode takes halves to the even neighbour. A count too
  // large for its field stays at the limit instead of wrapping to the other sign.
  float rounded = std::clamp(std::nearbyint(count), -32768.0f, 32767.0f);
  // In range by now, so the cast is defined: 2.5 gives 2, 3.5 gives 4, and 40000 gives 32767.
  return static_cast<std::int16_t>(rounded);
}

// Records are numbered from 1. Bytes past the end of the file read as zero: record 3 starts at
// 264, so a file of 300 bytes supplies 36 bytes and the other 96 stay zero.
RecordBytes recordIn(std::string_view file, int number) {
  RecordBytes record{};
  const std::size_t offset = static_cast<std::size_t>(number - 1) * kRecordLength;
  if (offset < file.size()) {
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset),
                std::min(kRecordLength, file.size() - offset), record.begin());
  }
  return record;
}

// `number` must be at least 1. A short file first grows with zero bytes, and records skipped on
// the way become all zero: record 3 put into an empty string makes it 396 bytes long. A longer
// file keeps its length and its other records.
void putRecord(std::string& file, int number, const RecordBytes& record) {
  const std::size_t offset = static_cast<std::size_t>(number - 1) * kRecordLength;
  if (file.size() < offset + kRecordLength) file.resize(offset + kRecordLength, '\0');
  std::copy(record.begin(), record.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
}
