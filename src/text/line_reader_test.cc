#include "text/line_reader.h"

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "errors/error.h"
#include "support/expect_error.h"
#include "support/fake_file_system.h"

namespace {

class LineReaderTest : public ::testing::Test {
 protected:
  void write(const std::string& bytes) { files_.files[path_] = bytes; }

  /// Every line the reader delivers, read in blocks of `blockSize`. Read a
  /// second time taking the plain lines a block at a time wherever the reader
  /// offers them, which must give the same lines and the same end.
  std::vector<std::string> lines(const std::string& bytes, LineReader::LastLine lastLine,
                                 std::size_t blockSize, std::int64_t* endOffset = nullptr) {
    write(bytes);
    std::vector<std::string> result;
    std::int64_t end = 0;
    {
      const auto file = files_.openForReading(path_);
      LineReader reader(*file, 0, lastLine, blockSize);
      while (!reader.atEnd()) result.emplace_back(reader.readLine());
      end = reader.offset();
    }
    const auto file = files_.openForReading(path_);
    LineReader reader(*file, 0, lastLine, blockSize);
    std::vector<std::string> plainWay;
    while (!reader.atEnd()) {
      const std::string_view block = reader.plainLines();
      if (block.empty()) {
        plainWay.emplace_back(reader.readLine());
        continue;
      }
      // In plain lines every CR ends a line, with the LF after it.
      for (std::size_t at = 0; at < block.size();) {
        const std::size_t lineEnd = block.find('\r', at);
        EXPECT_NE(lineEnd, std::string_view::npos) << "plain lines end at a line end";
        if (lineEnd == std::string_view::npos) break;
        plainWay.emplace_back(block.substr(at, lineEnd - at));
        at = lineEnd + 1;
        if (at < block.size() && block[at] == '\n') ++at;
      }
      reader.consume(block.size());
    }
    EXPECT_EQ(plainWay, result) << "taking plain lines";
    EXPECT_EQ(reader.offset(), end) << "taking plain lines";
    if (endOffset) *endOffset = end;
    return result;
  }

  FakeFileSystem files_;
  const std::string path_ = "LINES.TXT";
};

using Lines = std::vector<std::string>;

TEST_F(LineReaderTest, SplitsLinesTheDosWay) {
  // Runs longer than the small block, so that they cross its boundaries.
  const std::string nuls(40, '\0');
  const std::string marks(40, '\x1a');
  struct Case {
    std::string bytes;
    Lines delivered;  // with the last line delivered
    Lines logLines;   // with an unfinished last line left unread
    std::int64_t logEnd;
  } cases[] = {
      {"", {}, {}, 0},
      {"a\r\nb\r\n", {"a", "b"}, {"a", "b"}, 6},
      {"a\rb\r", {"a", "b"}, {"a", "b"}, 4},
      {"a\r\r\nb", {"a", "", "b"}, {"a", ""}, 4},
      {"a\nb\r\n", {"a\nb"}, {"a\nb"}, 5},
      {"a\n\rb\r\n", {"a\n\rb"}, {"a\n\rb"}, 6},
      {"a\r\n\rb\r", {"a", "", "b"}, {"a", "", "b"}, 6},
      {std::string("a\0b\r\n", 5), {"ab"}, {"ab"}, 5},
      // In a log only marks that reach its end end it; a stray one is dropped.
      {"a\r\nb\x1a"
       "c\r\n",
       {"a", "b"},
       {"a", "bc"},
       8},
      {"\x1a"
       "a\r\n",
       {},
       {"a"},
       4},
      {"a\r\nb\x1a\x1a", {"a", "b"}, {"a"}, 3},  // marks cut the last line short
      {"a\r\nb\r\n\x1a\x1a", {"a", "b"}, {"a", "b"}, 6},
      {"a\r\n" + std::string(20, '\x1a'), {"a"}, {"a"}, 3},
      {"a\r\n" + std::string(20, '\x1a') + "b\r\n", {"a"}, {"a", "b"}, 26},
      {"a\r\nunfinished", {"a", "unfinished"}, {"a"}, 3},
      {"\n", {"\n"}, {}, 0},
      // NUL bytes between a line feed and a carriage return part them.
      {"a\n" + nuls + "\rb\r\n", {"a\n", "b"}, {"a\n", "b"}, 46},
      {"a\n" + nuls + "\n\rb\r\n", {"a\n\n\rb"}, {"a\n\n\rb"}, 47},
      {"a\r" + nuls + "\nb\r\n", {"a", "\nb"}, {"a", "\nb"}, 46},
      {"aaaaaaaaaaaaaaa\r" + std::string(1, '\0') + "\nb\r\n",
       {"aaaaaaaaaaaaaaa", "\nb"},
       {"aaaaaaaaaaaaaaa", "\nb"},
       21},
      {"a\r\n" + nuls + "b" + nuls + "\r\n", {"a", "b"}, {"a", "b"}, 86},
      // An unfinished line stays unread from its first byte, NUL or not.
      {"a\r\n" + nuls + "b" + nuls, {"a", "b"}, {"a"}, 3},
      {"a\r\n" + nuls + marks, {"a", ""}, {"a"}, 3},
      {nuls + marks, {""}, {}, 0},
      {"a\r\nb" + marks + nuls + "c\r\n", {"a", "b"}, {"a", "bc"}, 87},
      {"a\r\nb" + nuls + marks, {"a", "b"}, {"a"}, 3},
      {"a\r\n" + marks + nuls + marks + "c\r\n", {"a"}, {"a", "c"}, 126},
      {"a\r\n" + nuls + marks + nuls + marks, {"a", ""}, {"a"}, 3},
      {"a\n" + marks + "\rb\r\n", {"a\n"}, {"a\n", "b"}, 46},
      {"first\r\n" + std::string(50, 'x') + nuls + std::string(50, 'y') + "\r\nlast",
       {"first", std::string(50, 'x') + std::string(50, 'y'), "last"},
       {"first", std::string(50, 'x') + std::string(50, 'y')},
       149},
  };
  for (const Case& c : cases) {
    for (std::size_t block : {16, 4096}) {
      SCOPED_TRACE(testing::PrintToString(c.bytes) + " in blocks of " + std::to_string(block));
      EXPECT_EQ(lines(c.bytes, LineReader::LastLine::kDelivered, block), c.delivered);
      std::int64_t end = -1;
      EXPECT_EQ(lines(c.bytes, LineReader::LastLine::kLeftUnread, block, &end), c.logLines);
      EXPECT_EQ(end, c.logEnd);
    }
  }
}

TEST_F(LineReaderTest, LinesLongerThanABlockArriveWhole) {
  std::string longLine(100000, 'x');
  Lines expected = {"first", longLine, "last"};
  EXPECT_EQ(lines("first\r\n" + longLine + "\r\nlast\r\n", LineReader::LastLine::kLeftUnread, 16),
            expected);
}

TEST_F(LineReaderTest, ALineEndSplitAcrossBlocksIsOneLineEnd) {
  // The CR is the last byte of the first block and the LF the first of the next.
  std::string bytes = std::string(15, 'a') + "\r\nb\r\n";
  EXPECT_EQ(lines(bytes, LineReader::LastLine::kLeftUnread, 16),
            (Lines{std::string(15, 'a'), "b"}));
}

TEST_F(LineReaderTest, ALineFeedAfterTheCarriageReturnBeforeTheStartIsPartOfThatLineEnd) {
  write("a\r\nb\r\n");
  const auto file = files_.openForReading(path_);
  LineReader reader(*file, 2, LineReader::LastLine::kLeftUnread);
  ASSERT_FALSE(reader.atEnd());
  EXPECT_EQ(reader.readLine(), "b");
  EXPECT_TRUE(reader.atEnd());
  EXPECT_EQ(reader.offset(), 6);

  // Nothing but that line feed: no line at all, and the offset passes it.
  write("a\r\n");
  const auto again = files_.openForReading(path_);
  LineReader onlyLineFeed(*again, 2, LineReader::LastLine::kLeftUnread);
  EXPECT_TRUE(onlyLineFeed.atEnd());
  EXPECT_EQ(onlyLineFeed.offset(), 3);

  // After a lone CR that was followed by text, a line feed later on is text.
  write("a\rb\nc\r\n");
  const auto third = files_.openForReading(path_);
  LineReader afterText(*third, 3, LineReader::LastLine::kLeftUnread);
  EXPECT_EQ(afterText.readLine(), "\nc");
}

TEST_F(LineReaderTest, EveryMixOfLineEndsNulAndMarksAtEveryBlockEnd) {
  // Random texts of the bytes that the rules are about, read in blocks of
  // sizes that put every byte at a block end somewhere.
  std::mt19937 random(1995);
  const std::string alphabet("ab\r\r\r\n\n\0\x1a", 9);
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const std::size_t length = random() % 120;
    for (std::size_t i = 0; i < length; ++i) bytes += alphabet[random() % alphabet.size()];
    if (round % 10 == 0) bytes += "\x1a\x1a";
    for (std::size_t block : {16, 17, 23, 64}) {
      SCOPED_TRACE(testing::PrintToString(bytes) + " in blocks of " + std::to_string(block));
      lines(bytes, LineReader::LastLine::kLeftUnread, block);
      lines(bytes, LineReader::LastLine::kDelivered, block);
    }
  }
}

TEST_F(LineReaderTest, ReadingWhenNothingIsLeftFailsWithInputPastEnd) {
  write("only\r\n");
  const auto file = files_.openForReading(path_);
  LineReader reader(*file, 0, LineReader::LastLine::kDelivered);
  EXPECT_EQ(reader.readLine(), "only");
  EXPECT_TRUE(failsWith([&] { reader.readLine(); }, error_code::kInputPastEnd, 0));
}

}  // namespace
