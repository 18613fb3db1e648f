/*
 * Reads a 27-byte log through the limit with a line reader, and checks which lines come out and at
 * which offset reading stops.
 */
#include "text/limited_input_file.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_file_system.h"
#include "text/line_reader.h"

TEST(LimitedInputFile, ReadsAsIfTheFileEndedAtTheLimit) {
  FakeFileSystem files;
  // Each line takes 9 bytes with its line end, so the lines start at 0, 9 and 18.
  files.files["LOG"] = "10:00 a\r\n10:01 b\r\n10:02 c\r\n";
  struct Case {
    std::int64_t start, limit;
    std::vector<std::string> lines;
    std::int64_t end;
  } cases[] = {
      {0, 100, {"10:00 a", "10:01 b", "10:02 c"}, 27},
      {0, 18, {"10:00 a", "10:01 b"}, 18},
      // A line that crosses the limit is left whole for no later run to split.
      {0, 14, {"10:00 a"}, 9},
      {9, 14, {}, 9},
      {20, 14, {}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.limit));
    const auto log = files.openLog("LOG");
    LimitedInputFile limited(*log, c.limit);
    EXPECT_EQ(limited.length(), 27);
    LineReader reader(limited, c.start, LineReader::LastLine::kLeftUnread, 16);
    std::vector<std::string> lines;
    while (!reader.atEnd()) lines.emplace_back(reader.readLine());
    EXPECT_EQ(lines, c.lines);
    // With a limit of 14 the second line, bytes 9 to 17, is cut short, so the offset stays at its
    // start, 9.
    EXPECT_EQ(reader.offset(), c.end);
  }
}
