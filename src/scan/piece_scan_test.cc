/*
 * Counts one log in a single pass and again cut into pieces, and expects the same totals, tallies,
 * start date and end offset, and with the history the same days and day state. The fixture keeps
 * the log and the day state before its first line; useLog has to run before either count, as both
 * open the file it stores. The other tests check where nextPieceStart lets a piece begin, how
 * scanPiece keeps a failed read and when addPiece refuses a piece.
 */
#include "scan/piece_scan.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "errors/error.h"
#include "errors/steps.h"
#include "scan/log_pieces.h"
#include "support/days_with_counts.h"
#include "support/fake_file_system.h"
#include "support/log_generator.h"
#include "support/one_pass_count.h"
#include "support/totals_equality.h"

namespace {

constexpr Day kRunDate{std::chrono::year{1995}, std::chrono::month{1}, std::chrono::day{20}};

using Counted = LinesCounted;

// The day side is compared only with the history: without it, scanPiece puts the history's start
// at the largest offset.
void expectSame(const Counted& pieces, const Counted& onePass, bool forHistory) {
  EXPECT_EQ(pieces.totals, onePass.totals);
  EXPECT_EQ(pieces.tallies, onePass.tallies);
  EXPECT_EQ(pieces.startDate, onePass.startDate);
  EXPECT_EQ(pieces.end, onePass.end);
  if (!forHistory) return;
  EXPECT_TRUE(daysWithCounts(pieces.days) == daysWithCounts(onePass.days));
  EXPECT_EQ(pieces.dayState, onePass.dayState);
}

class PieceScanTest : public ::testing::Test {
 protected:
  void useLog(std::string bytes) {
    log = std::move(bytes);
    files.files["LOG"] = log;
  }

  /// The lines from the log's first byte in one pass, as a node's scan
  /// counts them.
  Counted onePass(const RunTotals& entering, bool forHistory) {
    const auto file = files.openLog("LOG");
    return countInOnePass(*file, 0, entering, markState, kRunDate, forHistory, LocalLogonClasses{});
  }

  /// The same lines in pieces from each of `starts` on, added in order.
  Counted inPieces(const RunTotals& entering, bool forHistory,
                   const std::vector<std::int64_t>& starts) {
    Counted counted;
    counted.totals = entering;
    // These references point into `counted`, so each addPiece builds on the sums the earlier
    // pieces left. The rounding of the minutes and the start of the date range depend on that
    // order.
    PiecesAdded added{counted.totals, counted.tallies, counted.startDate, counted.days};
    const auto file = files.openLog("LOG");
    for (std::size_t i = 0; i < starts.size(); ++i) {
      const bool last = i + 1 == starts.size();
      PieceSetup setup;
      setup.forHistory = forHistory;
      setup.runDate = kRunDate;
      // A piece but the first begins where the day rule's state does not
      // matter: any will do.
      setup.dayState = i == 0 ? markState : DayState{.day = kRunDate, .lastStamp = 1439};
      const PieceScan piece = scanPiece(
          *file, starts[i], last ? static_cast<std::int64_t>(log.size()) : starts[i + 1], setup);
      EXPECT_FALSE(piece.error);
      // An inner piece has to stop exactly where the next begins, or bytes would be skipped or
      // counted twice. The last may stop before the log's size, as an unfinished line is left
      // unread.
      if (!last) {
        EXPECT_EQ(piece.end, starts[i + 1]);
      }
      EXPECT_TRUE(addPiece(piece, added));
      // Overwritten rather than added: the last piece's state and end are those of the whole log.
      counted.dayState = piece.dayState;
      counted.end = piece.end;
    }
    return counted;
  }

  /// Every place the log may be cut at.
  std::vector<std::int64_t> everyPieceStart() {
    const auto file = files.openLog("LOG");
    // Many offsets lead to the same start. The set keeps each once and in ascending order, which
    // inPieces needs because a start also serves as the end of the piece before it.
    std::set<std::int64_t> starts;
    const auto size = static_cast<std::int64_t>(log.size());
    for (std::int64_t from = 0; from < size; ++from) {
      if (auto start = nextPieceStart(*file, from, size, kRunDate)) {
        EXPECT_GE(*start, from);
        starts.insert(*start);
      }
    }
    return {starts.begin(), starts.end()};
  }

  FakeFileSystem files;
  std::string log;
  // Both counts begin from this state at the log's first byte, so a test sets it before calling
  // either.
  DayState markState;
};

/// A log of generated sessions with the bytes that the reader and the day
/// rule take apart from plain lines put between them, next to connect
/// lines, where pieces begin.
std::string oddLog() {
  LogGenerator generator(7);
  std::string sessions;
  for (int i = 0; i < 40; ++i) generator.session(sessions);
  // Explicit lengths keep the NUL bytes, at which a plain literal would end. The line of 70000 x's
  // is longer than the 65536 bytes nextPieceStart looks at in one read.
  const std::string odd[] = {
      std::string("10:00 a NUL\0 in a line\r\n", 24),
      "\x1a",
      "10:01 a bare\nline feed\r\n",
      "\n",
      "\r",
      std::string("\0", 1),
      // Minutes past which the ones of the usual sign-offs round away.
      "23:59 Signed off. Time Logged: 1e9 with 1 call\r\n",
      "00:01 Signed off. Time Logged: -3e8 with 1 call\r\n",
      "12:00 Connect at 2400 bps on Mon, 13-45-95\r\n",
      "Connect at 9600 bps on Sat, 01-07-95\r\n",
      "01:00 " + std::string(70000, 'x') + " bps on Sun, 01-08-95\r\n",
  };
  std::string log;
  std::size_t next = 0;
  for (std::size_t at = 0; at < sessions.size();) {
    // Relies on every generated line ending in a carriage return and line feed, which are copied
    // along with it.
    const std::size_t end = sessions.find("\r\n", at) + 2;
    log.append(sessions, at, end - at);
    at = end;
    // The offset in `sessions` decides, not a count of lines, and the odd entries are taken in
    // turn. One without a line end, such as the lone NUL, becomes the beginning of the next line.
    if (at % 5 == 0) log += odd[next++ % std::size(odd)];
  }
  // A line still being written.
  return log + "14:00 Connect at 2400 bps on Tue, 01-10-";
}

}  // namespace

TEST_F(PieceScanTest, PiecesCutAtAnyPlaceAddUpToOnePass) {
  useLog(oddLog());
  const std::vector<std::int64_t> starts = everyPieceStart();
  // With few or no starts the loops below would pass while comparing next to nothing.
  ASSERT_GT(starts.size(), 20u);

  RunTotals settled;
  settled.fromDate = "Mon, 01-02-95";
  RunTotals begun;  // after a reset: the first connect line begins the range
  begun.fromDate = std::string(13, ' ');
  // Totals where single precision rounds: ones past 2^24 and minutes in the
  // millions, so that the order of additions tells.
  RunTotals large = settled;
  large.speed.fill(0x1p24f);
  // From 2^24 - 3, three ones still count and the fourth is lost, because 2^24 + 1 rounds back to
  // 2^24. Ten ones added as one sum would pass 2^24; added singly they stop there.
  large.hour.fill(0x1p24f - 3);
  large.doors = 0x1p24f;
  // Singles of this size lie 2 apart: adding 1 twice leaves 31000000 as it is, while adding 2 once
  // gives 31000002. A piece's minutes therefore cannot be summed before they are added.
  large.minutesLogged = 3.1e7f;
  const struct {
    const char* name;
    RunTotals entering;
    DayState mark;
  } cases[] = {
      {"a range begun", settled, {}},
      {"a range to begin", begun, {}},
      {"large totals", large, {}},
      {"a mark with a day and a stamp", large, {.day = kRunDate, .lastStamp = 600}},
  };
  for (const auto& c : cases) {
    for (const bool forHistory : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (forHistory ? ", with the history" : ""));
      markState = c.mark;
      const Counted one = onePass(c.entering, forHistory);
      for (const std::int64_t start : starts) {
        SCOPED_TRACE("cut at " + std::to_string(start));
        expectSame(inPieces(c.entering, forHistory, {0, start}), one, forHistory);
      }
      // Cutting at every start at once makes the pieces as short as they can be. The 0 in front
      // never repeats a start, since a text byte, a carriage return and a line feed come before
      // each one.
      std::vector<std::int64_t> all{0};
      all.insert(all.end(), starts.begin(), starts.end());
      expectSame(inPieces(c.entering, forHistory, all), one, forHistory);
    }
  }
}

TEST(LogPieces, APieceBeginsOnlyAtAConnectLineThatSetsTheDayAfterAPlainLineEnd) {
  const std::string connect = "10:00 Connect at 2400 bps on Mon, 01-02-95\r\n";
  const struct {
    const char* name;
    std::string before;
    std::string line;
    bool begins;
    // The line that follows where a row names none. It holds no connect text, so it is never taken
    // as a start itself.
    std::string after = "11:00 b\r\n";
  } cases[] = {
      {"after a plain line", "09:00 a\r\n", connect, true},
      {"after a NUL before the line end", std::string("09:00 a\0\r\n", 10), connect, false},
      {"after a bare line feed", "09:00 a\n\r\n", connect, false},
      {"after an empty line", "09:00 a\r\n\r\n", connect, false},
      {"after a 1A", "09:00 a\x1a\r\n", connect, false},
      {"a line without a stamp", "09:00 a\r\n", "Connect at 2400 bps on Mon, 01-02-95\r\n", false},
      {"a date that is none", "09:00 a\r\n", "10:00 Connect at 2400 bps on Mon, 02-30-95\r\n",
       false},
      {"a NUL in the line", "09:00 a\r\n",
       std::string("10:00 Connect at 2400 bps\0 on Mon, 01-02-95\r\n", 45), false},
      {"no connect text", "09:00 a\r\n", "10:00 Signed off\r\n", false},
      {"an unfinished line", "09:00 a\r\n", "10:00 Connect at 2400 bps on Mon, 01-02-95", false,
       ""},
      {"after a line longer than a read", std::string(100000, 'y') + "\r\n", connect, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem files;
    files.files["LOG"] = c.before + c.line + c.after;
    const auto file = files.openLog("LOG");
    const auto size = static_cast<std::int64_t>(files.files["LOG"].size());
    const std::optional<std::int64_t> start = nextPieceStart(*file, 0, size, kRunDate);
    if (c.begins) {
      // For the line of 100000 y's, the first window holds no carriage return. The next begins at
      // 65534 - 1 = 65533 and finds the one at 100000, which gives the start 100002.
      EXPECT_EQ(start, static_cast<std::int64_t>(c.before.size()));
    } else {
      EXPECT_EQ(start, std::nullopt);
    }
  }
}

TEST(PieceScan, AFailedReadIsKeptWithItsStep) {
  class FailingLog final : public InputFile {
   public:
    std::int64_t length() override { return 1 << 20; }
    void seek(std::int64_t) override {}
    std::size_t read(char*, std::size_t) override { throw Error{57}; }
  } log;
  const PieceScan piece = scanPiece(log, 0, 1 << 20, PieceSetup{});
  ASSERT_TRUE(piece.error);
  // PieceSetup{} leaves beginsTheNewLines false, so even the first look for a line runs at this
  // step; for a node's first piece it would be kEndOfLogTest.
  EXPECT_EQ(piece.errorStep, step::kReadLogLine);
  EXPECT_EQ(piece.lines, 0);
}

TEST(PieceScan, MinutesThatOnlyTheRunsTotalCannotHoldAreLeftToOnePass) {
  FakeFileSystem files;
  files.files["LOG"] = "10:00 Signed off. Time Logged: 3e38 with 1 call\r\n";
  const auto log = files.openLog("LOG");
  const PieceScan piece = scanPiece(*log, 0, 50, PieceSetup{});
  ASSERT_EQ(piece.minutes, std::vector<float>{3e38f});
  const struct {
    float minutesBefore;
    // A single holds at most about 3.4e38. The piece's own sum, 3e38, fits, and so does 0 + 3e38,
    // but 1e38 + 3e38 does not; addMinutes sees one sum finite and the other not, and refuses.
    bool added;
  } cases[] = {{0, true}, {1e38f, false}};
  for (const auto& c : cases) {
    // addPiece may already have changed some totals when it returns false, so each case gets new
    // ones. The piece itself is only read and can be added again.
    RunTotals totals;
    totals.minutesLogged = c.minutesBefore;
    NodeTallies tallies;
    std::string startDate;
    DaysCounted days;
    PiecesAdded added{totals, tallies, startDate, days};
    EXPECT_EQ(addPiece(piece, added), c.added) << c.minutesBefore;
  }
}

// The reader reads a piece in blocks from the piece's start, and one pass in
// blocks from the log's: a block of one may end between the carriage return
// and the line feed of the last line, where the other's holds both. The end
// is the same either way.
TEST_F(PieceScanTest, ALastLineEndSplitBetweenReadsEndsWhereOnePassEnds) {
  const std::string before = "10:00 a\r\n";
  const std::string connect = "10:00 Connect at 2400 bps on Mon, 01-02-95\r\n";
  constexpr std::size_t kReadBytes = 256 * 1024;
  // With the second piece starting at offset 9, the first value puts the carriage return on the
  // last byte of the single pass's first block (262143), the second on the last byte of the
  // piece's (262152), and the third on neither.
  for (const std::size_t carriageReturnAt :
       {kReadBytes - 1, before.size() + kReadBytes - 1, kReadBytes + 1}) {
    SCOPED_TRACE("the last carriage return at " + std::to_string(carriageReturnAt));
    const std::string door = "10:01 * DOOR ";
    // Sized so that the carriage return lands on the wanted index: 262143 - 9 - 44 - 13 = 262077
    // X's for the first value.
    const std::size_t fill = carriageReturnAt - before.size() - connect.size() - door.size();
    useLog(before + connect + door + std::string(fill, 'X') + "\r\n");
    const auto size = static_cast<std::int64_t>(log.size());
    const auto file = files.openLog("LOG");
    const std::optional<std::int64_t> start = nextPieceStart(*file, 1, size, kRunDate);
    ASSERT_EQ(start, static_cast<std::int64_t>(before.size()));
    for (const bool forHistory : {false, true}) {
      expectSame(inPieces(RunTotals{}, forHistory, {0, *start}), onePass(RunTotals{}, forHistory),
                 forHistory);
    }
  }
}
