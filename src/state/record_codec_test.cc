/*
 * Pins the codec's byte layout from two sides. Encoding is checked against offsets and bytes
 * written out by hand, since a round trip alone would still pass if two fields were swapped in
 * both directions. Decoding and encoding patterned records then shows that no byte is dropped or
 * altered. The last test covers `storedCount`, which turns a float count into the 16-bit field
 * value.
 */
#include "state/record_codec.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

// `at + width` must not exceed 132: the iterators are not checked against the record's end.
std::string textOf(const RecordBytes& bytes, std::size_t at, std::size_t width) {
  return std::string(bytes.begin() + at, bytes.begin() + at + width);
}

/// Every byte value at every offset, so that no byte escapes a field.
RecordBytes patternedBytes(unsigned seed) {
  RecordBytes bytes;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The factor 37 is odd, so no value repeats within the 132 bytes and a misplaced byte shows.
    // With seed 0 the record begins 5, 42, 79; seed 1 shifts it to begin at 106.
    bytes[i] = static_cast<std::uint8_t>((i * 37 + seed * 101 + 5) & 0xFF);
  }
  return bytes;
}

}  // namespace

TEST(RecordCodec, HeaderFieldsLieAtTheirOffsetsPaddedWithBlanksOrCut) {
  HeaderRecord header;
  header.marker = "MARK";
  header.lastRunDate = "03-15-1995";
  header.lastRunTime = "14:05";
  // Longer than its 10 bytes, so the encoder has to cut it instead of running into the start time.
  header.startDate = "01-02-1995 and more";
  header.startTime = "00:00:00";
  header.tail = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xFF};

  RecordBytes bytes = encodeHeader(header);

  EXPECT_EQ(textOf(bytes, 0, 84), "MARK" + std::string(80, ' '));
  EXPECT_EQ(textOf(bytes, 84, 10), "03-15-1995");
  EXPECT_EQ(textOf(bytes, 94, 8), "14:05   ");
  EXPECT_EQ(textOf(bytes, 102, 10), "01-02-1995");
  EXPECT_EQ(textOf(bytes, 112, 8), "00:00:00");
  EXPECT_EQ(bytes[120], 1);
  EXPECT_EQ(bytes[131], 0xFF);

  HeaderRecord decoded = decodeHeader(bytes);
  EXPECT_EQ(decoded.lastRunTime, "14:05   ");
  EXPECT_EQ(decoded.startDate, "01-02-1995");
  EXPECT_EQ(decoded.tail, header.tail);
}

TEST(RecordCodec, NodeFieldsAreLittleEndianTwosComplementAtTheirOffsets) {
  NodeRecord node;
  // Four different bytes, so a wrong byte order cannot pass: the file holds 04 03 02 01.
  node.logLength = 0x01020304;
  node.readPosition = -2;
  node.speed[0] = -1;
  node.speed[11] = 0x1234;
  node.weekday[0] = 7;
  node.weekday[6] = -32768;
  node.hour[0] = 256;
  node.hour[23] = 32767;
  node.common.fromDate = "Mon, 01-02-95";
  node.common.toDate = "Tue";
  node.common.doors = 1;
  node.common.newUsers = 2;
  node.common.uploads = 3;
  node.common.downloads = 4;
  node.common.messages = 5;
  node.common.minutesLogged = -300;

  RecordBytes bytes = encodeNode(node);

  // Each row is one 16-bit pair, so a 32-bit position takes two rows. The counts start at 8, two
  // bytes apart: `speed[11]` lies at 8 + 22 = 30 and `hour[23]` at 46 + 46 = 92. -300 is 0xFED4,
  // stored as D4 FE.
  struct Expected {
    std::size_t at;
    std::uint8_t low, high;
  } fields[] = {
      {0, 0x04, 0x03},   {2, 0x02, 0x01},   {4, 0xFE, 0xFF},   {6, 0xFF, 0xFF},
      {8, 0xFF, 0xFF},   {30, 0x34, 0x12},  {32, 0x07, 0x00},  {44, 0x00, 0x80},
      {46, 0x00, 0x01},  {92, 0xFF, 0x7F},  {120, 0x01, 0x00}, {122, 0x02, 0x00},
      {124, 0x03, 0x00}, {126, 0x04, 0x00}, {128, 0x05, 0x00}, {130, 0xD4, 0xFE},
  };
  for (const Expected& field : fields) {
    SCOPED_TRACE(field.at);
    EXPECT_EQ(bytes[field.at], field.low);
    EXPECT_EQ(bytes[field.at + 1], field.high);
  }
  EXPECT_EQ(textOf(bytes, 94, 13), "Mon, 01-02-95");
  EXPECT_EQ(textOf(bytes, 107, 13), "Tue          ");

  NodeRecord decoded = decodeNode(bytes);
  EXPECT_EQ(decoded.logLength, node.logLength);
  EXPECT_EQ(decoded.readPosition, node.readPosition);
  EXPECT_EQ(decoded.speed, node.speed);
  EXPECT_EQ(decoded.weekday, node.weekday);
  EXPECT_EQ(decoded.hour, node.hour);
  // The decoded text keeps its padding and so differs from the "Tue" put in, which is why the two
  // records are not compared whole.
  EXPECT_EQ(decoded.common.toDate, "Tue          ");
  EXPECT_EQ(decoded.common.minutesLogged, -300);
}

TEST(RecordCodec, AnyRecordReadIsWrittenBackByteForByte) {
  for (unsigned seed = 0; seed < 4; ++seed) {
    SCOPED_TRACE(seed);
    RecordBytes bytes = patternedBytes(seed);
    EXPECT_EQ(encodeHeader(decodeHeader(bytes)), bytes);
    EXPECT_EQ(encodeNode(decodeNode(bytes)), bytes);
  }
  RecordBytes zeros{};
  // Zero bytes are field content, not an end mark: the text is ten characters long, not empty.
  EXPECT_EQ(decodeHeader(zeros).lastRunDate, std::string(10, '\0'));
  EXPECT_EQ(encodeNode(decodeNode(zeros)), zeros);
}

TEST(RecordCodec, CountsRoundHalvesToEvenAndSaturateAtTheFieldLimits) {
  struct Case {
    float count;
    std::int16_t stored;
  } cases[] = {
      {0.0f, 0},
      {2.5f, 2},
      {3.5f, 4},
      {-2.5f, -2},
      {1.4f, 1},
      {-1.6f, -2},
      {32767.4f, 32767},
      {32767.5f, 32767},
      {40000.0f, 32767},
      {-32768.0f, -32768},
      {-32768.6f, -32768},
      {-40000.0f, -32768},
      {std::numeric_limits<float>::infinity(), 32767},
      {-std::numeric_limits<float>::infinity(), -32768},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(storedCount(c.count), c.stored);
  }
}
