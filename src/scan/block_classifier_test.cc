#include "scan/block_classifier.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "days/day_columns.h"
#include "scan/classifier.h"
#include "scan/day_split.h"
#include "support/classifier_model.h"
#include "support/fake_file_system.h"
#include "support/line_model.h"
#include "support/log_generator.h"
#include "support/totals_equality.h"
#include "text/line_reader.h"

namespace {

/// Everything a classification changes, for comparing two of them.
struct Outcome {
  RunTotals totals;
  NodeTallies tallies;
  std::vector<std::size_t> linesBeginningDateRange;  ///< 0-based line numbers
  std::size_t lines = 0;
};

void expectSame(const Outcome& fast, const Outcome& plain) {
  EXPECT_EQ(fast.lines, plain.lines);
  EXPECT_EQ(fast.linesBeginningDateRange, plain.linesBeginningDateRange);
  // The same sums in the same order: equal to the last bit.
  EXPECT_EQ(fast.totals, plain.totals);
  EXPECT_EQ(fast.tallies, plain.tallies);
}

/// The configuration's options and the local logon classes they make.
LocalLogonClasses logonsOf(const std::string& options) {
  Config config;
  config.options = options;
  return localLogonClassesOf(config);
}

/// The model on each of `lines`, in order.
Outcome modelled(const std::vector<std::string>& lines, const std::string& options,
                 const Outcome& start) {
  Outcome outcome = start;
  for (const std::string& line : lines) {
    if (modelClassifyLine(line, options, outcome.totals, outcome.tallies)) {
      outcome.linesBeginningDateRange.push_back(outcome.lines);
    }
    ++outcome.lines;
  }
  return outcome;
}

/// The lines of a block as `classifyLines` cuts them: every CR ends one, with
/// an LF after it; the bytes after the last CR are no line.
std::vector<std::string> blockLines(std::string_view bytes) {
  std::vector<std::string> lines;
  for (std::size_t at = 0;;) {
    const std::size_t end = bytes.find('\r', at);
    if (end == std::string_view::npos) return lines;
    lines.emplace_back(bytes.substr(at, end - at));
    at = end + 1;
    if (at < bytes.size() && bytes[at] == '\n') ++at;
  }
}

/// The plain classifier on each line: every CR ends one, with an LF after it.
Outcome classifiedOneByOne(std::string_view bytes, const LocalLogonClasses& logons,
                           const Outcome& start) {
  Outcome outcome = start;
  for (const std::string& line : blockLines(bytes)) {
    if (classifyLine(line, logons, outcome.totals, outcome.tallies)) {
      outcome.linesBeginningDateRange.push_back(outcome.lines);
    }
    ++outcome.lines;
  }
  return outcome;
}

/// `classifyLines` over the bytes cut into pieces at `cuts` (none between a
/// CR and its LF), each piece with what the one before left unread.
Outcome classifiedInBlocks(std::string_view bytes, const std::vector<std::size_t>& cuts,
                           const LocalLogonClasses& logons, const Outcome& start) {
  Outcome outcome = start;
  std::size_t begin = 0;
  for (std::size_t cut : cuts) {
    for (;;) {
      const ClassifiedLines done =
          classifyLines(bytes.substr(begin, cut - begin), logons, outcome.totals, outcome.tallies);
      outcome.lines += done.lines;
      if (done.beganDateRange) outcome.linesBeginningDateRange.push_back(outcome.lines - 1);
      begin += done.bytes;
      if (!done.beganDateRange) break;
    }
  }
  return outcome;
}

/// Lines of generated sessions, and lines of random pieces of the texts,
/// with every byte the line rules are about.
std::string mixedLog(std::mt19937& random, std::size_t lines) {
  // clang-format off
  static const std::vector<std::string> pieces = {
      "bps on ", "bps on", "at ", "14400 ", "300 ", "115200 ", "1200", " ", "Mon, ", "Sat, ",
      "Sun,", "01-02-95", "Time Logged: ", " with ", "12", " 3.5 ", "E", "-", "* DOOR ",
      "* New user added", "UPLOADED in", "on locally,", "downloaded from", "message left",
      "Signed", "EVENT", "Off", "14:", "23:", "24:", "7:", "xx", std::string(1, '\0'), "\x1a",
      "\n", "\t", "ÿ", "bps o", "Time Logged:", "* DOO"};
  // clang-format on
  LogGenerator generator(random());
  std::string log;
  for (std::size_t line = 0; line < lines; ++line) {
    if (random() % 3 == 0) {
      std::string session;
      generator.session(session);
      log += session;
      continue;
    }
    for (unsigned n = random() % 12; n > 0; --n) log += pieces[random() % pieces.size()];
    log += random() % 4 == 0 ? "\r" : "\r\n";
  }
  return log;
}

TEST(ClassifyLinesTest, GivesWhatThePlainClassifierAndTheModelGiveLineByLine) {
  std::mt19937 random(1995);
  const std::string optionLines[] = {"", "0x2", "1"};
  // Blank (after a reset), a weekday's date (kept), a text that gives way.
  const std::string fromDates[] = {std::string(13, ' '), "Mon, 01-02-95", "x"};
  for (int round = 0; round < 60; ++round) {
    const std::string log = mixedLog(random, round % 2 ? 200 : 700);
    std::vector<std::size_t> cuts;
    // Pieces of up to 9000 bytes, past the classifier's own passes of 4096.
    for (std::size_t cut = 0; cut < log.size(); cut += random() % (round % 2 ? 300 : 9000)) {
      if (cut > 0 && log[cut - 1] == '\r' && log[cut] == '\n') continue;
      cuts.push_back(cut);
    }
    cuts.push_back(log.size());
    const std::string& options = optionLines[round % 3];
    Outcome start;
    start.totals.fromDate = fromDates[round % 3];
    SCOPED_TRACE("round " + std::to_string(round));
    const Outcome model = modelled(blockLines(log), options, start);
    expectSame(classifiedInBlocks(log, cuts, logonsOf(options), start), model);
    expectSame(classifiedOneByOne(log, logonsOf(options), start), model);
  }
}

/// Lines of `mixedLog` among stamped lines whose clock runs on, now and then
/// back past midnight or a little, and connect lines of many dates: some
/// invalid, some after the run's date. Some lines begin with what is nearly a
/// stamp, and some stamped lines are short.
std::string daysLog(std::mt19937& random, std::size_t lines) {
  const std::string fields[] = {"Mon, 12-30-26", "Tue, 12-31-26", "Wed, 01-01-27", "Sat, 02-30-26",
                                "Sun, 12-2x-26", "Thu, 03-04-95", "Fri, 12-2",     "Mon, 11-11-26"};
  const std::string nearStamps[] = {"24:00 ", "23:60 ", "2x:10 ", "00:5x ", "12;30 ",
                                    "/0:00 ", ":0:00 ", "00:00:", "09:59 ", "00:00"};
  std::string log;
  int minute = static_cast<int>(random() % 1440);
  for (std::size_t line = 0; line < lines; ++line) {
    switch (random() % 10) {
      case 0: log += mixedLog(random, 1); continue;
      case 1:
        log += nearStamps[random() % std::size(nearStamps)];
        log += random() % 2 ? "x\r\n" : "message left for Sue\r\n";
        continue;
      case 2: minute = static_cast<int>(random() % 1440); break;  // any jump
      default: minute = (minute + static_cast<int>(random() % 200)) % 1440; break;
    }
    char stamp[8];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d ", minute / 60, minute % 60);
    log += stamp;
    if (random() % 3 == 0) {
      log += "Connect at 14400 bps on " + fields[random() % std::size(fields)];
    } else {
      log += random() % 2 ? "message left for Sue" : "Signed off. Time Logged: 12 with 1 call";
    }
    log += "\r\n";
  }
  return log;
}

/// Whole counts of what one line classified alone added to totals of nothing,
/// each in the history's column of its total.
DayCounts countsOfOneLine(const std::string& line) {
  RunTotals totals;
  NodeTallies tallies;
  totals.fromDate = "Mon";
  modelClassifyLine(line, "", totals, tallies);
  DayCounts counts;
  for (const DayColumn& column : kDayColumns) {
    switch (column.group) {
      case CountGroup::kSpeed:
        countOf(counts, column) = std::llround(totals.speed[column.index]);
        break;
      case CountGroup::kWeekday:
        countOf(counts, column) = std::llround(totals.weekday[column.index]);
        break;
      case CountGroup::kHour:
        countOf(counts, column) = std::llround(totals.hour[column.index]);
        break;
      case CountGroup::kCounter:
        // A count the history keeps alone has no total to be modelled by:
        // it needs a case of its own here.
        EXPECT_NE(column.total, nullptr) << column.name;
        if (column.total != nullptr) countOf(counts, column) = std::llround(totals.*column.total);
        break;
    }
  }
  return counts;
}

// Split by day, a block counts in TALLIX.DAT's totals as uncut, and each day
// holds what the day rule, line by line, gives its lines; the rule's state
// at the end is the line-by-line rule's.
TEST(ClassifyLinesTest, SplitByDayCountsAsUncutAndEachDayAsItsLines) {
  std::mt19937 random(2026);
  const Day runDate{std::chrono::year(2026), std::chrono::month(12), std::chrono::day(31)};
  const DayState starts[] = {
      {},
      {Day{std::chrono::year(2026), std::chrono::month(12), std::chrono::day(29)}, 23 * 60 + 50}};
  for (int round = 0; round < 40; ++round) {
    std::string log = daysLog(random, 400);
    // Plain lines only, as the block classifier is given them.
    std::erase(log, '\0');
    std::erase(log, '\x1a');
    std::string plain;
    for (std::size_t i = 0; i < log.size(); ++i) {
      if (log[i] == '\n' && (i == 0 || log[i - 1] != '\r')) continue;
      plain += log[i];
    }
    const std::vector<std::string> lines = blockLines(plain);
    SCOPED_TRACE("round " + std::to_string(round));
    Outcome start;
    start.totals.fromDate = round % 2 ? "x" : std::string(13, ' ');
    const Outcome model = modelled(lines, "", start);
    DayState modelState = starts[round % 2];
    DaysCounted modelDays;
    for (const std::string& line : lines) {
      addCounts(modelDays[dayOfLine(modelState, line, runDate)], countsOfOneLine(line));
    }

    Outcome outcome = start;
    DayCut cut(starts[round % 2], runDate);
    for (std::string_view rest = plain; !rest.empty();) {
      const ClassifiedLines done =
          classifyLinesByDay(rest, logonsOf(""), outcome.totals, outcome.tallies, cut);
      outcome.lines += done.lines;
      if (done.beganDateRange) outcome.linesBeginningDateRange.push_back(outcome.lines - 1);
      rest.remove_prefix(done.bytes);
    }
    expectSame(outcome, model);
    EXPECT_EQ(cut.state(), modelState);
    DaysCounted days = cut.takeDays();
    std::erase_if(days, [](const auto& day) { return day.second == DayCounts{}; });
    std::erase_if(modelDays, [](const auto& day) { return day.second == DayCounts{}; });
    EXPECT_EQ(days, modelDays);
  }
}

// A block adds its counts at once: they must come out as the lines' ones
// added one at a time, also where a single no longer holds every whole number.
TEST(ClassifyLinesTest, CountsNearTheLastExactWholeSingleAsLineByLine) {
  std::mt19937 random(2024);
  const float nearLimit[] = {16777000.0f, 16777215.0f, 16777216.0f, 16777218.0f, 2.5f};
  for (int round = 0; round < 10; ++round) {
    const std::string log = mixedLog(random, 2000);
    Outcome start;
    start.totals.fromDate = "x";
    auto fill = [&](auto& values) {
      for (float& value : values) value = nearLimit[random() % std::size(nearLimit)];
    };
    fill(start.totals.speed);
    fill(start.totals.weekday);
    fill(start.totals.hour);
    fill(start.tallies.speed);
    fill(start.tallies.weekday);
    fill(start.tallies.hour);
    for (float* total : {&start.totals.doors, &start.totals.newUsers, &start.totals.uploads,
                         &start.totals.downloads, &start.totals.messages}) {
      *total = nearLimit[random() % std::size(nearLimit)];
    }
    SCOPED_TRACE("round " + std::to_string(round));
    const Outcome model = modelled(blockLines(log), "012", start);
    expectSame(classifiedInBlocks(log, {log.size()}, {true, true, true}, start), model);
    expectSame(classifiedOneByOne(log, {true, true, true}, start), model);
  }
}

TEST(ClassifyLinesTest, ReadsNothingAfterTheLastCarriageReturn) {
  RunTotals totals;
  NodeTallies tallies;
  const ClassifiedLines done =
      classifyLines("14:00 * DOOR \r\n\r14:00 * DOOR ", {}, totals, tallies);
  EXPECT_EQ(done.lines, 2u);
  EXPECT_EQ(done.bytes, 16u);
  EXPECT_EQ(totals.doors, 1);
  EXPECT_EQ(totals.hour[14], 1);
  EXPECT_EQ(classifyLines("no line end", {}, totals, tallies).bytes, 0u);
}

/// The log read and classified as a scan reads it, as the plain reader and
/// classifier read it line by line, and as the models of reading and
/// classifying lines take it: the same results, the same end.
class ReadAndClassifyTest : public ::testing::Test {
 protected:
  void expectSameWays(const std::string& log, std::size_t blockSize,
                      const std::string& options = "02") {
    const LocalLogonClasses logons = logonsOf(options);
    files_.files["ACTIVITY.1"] = log;
    Outcome plain;
    plain.totals.fromDate = "x";
    const auto plainFile = files_.openLog("ACTIVITY.1");
    LineReader plainReader(*plainFile, 0, LineReader::LastLine::kLeftUnread, blockSize);
    // The start of the statistics that the latest line beginning the date
    // range with a date gave, as a scan keeps it.
    std::string plainStart;
    while (!plainReader.atEnd()) {
      if (classifyLine(plainReader.readLine(), logons, plain.totals, plain.tallies)) {
        plain.linesBeginningDateRange.push_back(plain.lines);
        if (std::string date = startDateOf(plain.totals.fromDate); !date.empty()) {
          plainStart = date;
        }
      }
      ++plain.lines;
    }

    // The scan's own loop, for TALLIX.DAT alone (no history).
    Outcome fast;
    fast.totals.fromDate = "x";
    const auto fastFile = files_.openLog("ACTIVITY.1");
    LineReader fastReader(*fastFile, 0, LineReader::LastLine::kLeftUnread, blockSize);
    StepScope steps(0);
    TwoStoreScan scan{.stateFrom = 0,
                      .historyFrom = std::numeric_limits<std::int64_t>::max(),
                      .totals = fast.totals,
                      .tallies = fast.tallies,
                      .days = DayCut(DayState{}, Day{})};
    while (!fastReader.atEnd()) {
      fast.lines += countNextLinesInBoth(fastReader, logons, scan, steps);
      EXPECT_EQ(stepInProgress(), 65);
    }
    Outcome start;
    start.totals.fromDate = "x";
    const ModelLines lines = modelLines(log, logByteRole, false);
    const Outcome model = modelled(lines.lines, options, start);
    expectSame(plain, model);
    // The loop tells the start of the statistics that the latest line that
    // began the date range gave, not which lines began it.
    EXPECT_EQ(fast.lines, model.lines);
    EXPECT_EQ(fast.totals, model.totals);
    EXPECT_EQ(fast.tallies, model.tallies);
    EXPECT_EQ(scan.startDate, plainStart);
    EXPECT_EQ(fastReader.offset(), static_cast<std::int64_t>(lines.end));
    EXPECT_EQ(plainReader.offset(), static_cast<std::int64_t>(lines.end));
  }

  FakeFileSystem files_;
};

TEST_F(ReadAndClassifyTest, EveryOddByteAtEveryPlaceOfABlockReadsAsTheLineReaderReadsIt) {
  std::string base;
  LogGenerator generator(7);
  while (base.size() < 200) generator.session(base);
  // clang-format off
  const std::string anomalies[] = {
      std::string(1, '\0'), "\n", "\n\r", "\r", "\x1a", "\x1a\x1a", "\r\r\n",
      "\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1a"};
  // clang-format on
  for (const std::string& anomaly : anomalies) {
    for (std::size_t at = 0; at <= base.size(); ++at) {
      std::string log = base;
      log.insert(at, anomaly);
      SCOPED_TRACE(testing::PrintToString(anomaly) + " at " + std::to_string(at));
      expectSameWays(log, 64);
      // The same bytes ending the log: a run of 1A there ends what is read.
      expectSameWays(log.substr(0, at + anomaly.size()), 64);
    }
  }
}

TEST_F(ReadAndClassifyTest, RandomLogsWithEveryOddByteInBlocksOfEverySize) {
  std::mt19937 random(1996);
  for (int round = 0; round < 40; ++round) {
    std::string log = mixedLog(random, 300);
    // Now and then a line longer than a block, and marks at the end.
    if (round % 4 == 0) log.insert(random() % log.size(), std::string(9000, 'L') + "\r\n");
    if (round % 5 == 0) log += "\x1a\x1a";
    for (std::size_t blockSize : {16, 61, 4099, 65536}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", blocks of " + std::to_string(blockSize));
      expectSameWays(log, blockSize);
    }
  }
}

}  // namespace
