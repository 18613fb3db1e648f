// The scan with several threads against the scan with one: generated boards
// of logs from a few kilobytes to tens of megabytes (long enough to be read
// in pieces), with logs missing, unreadable, no files, unfinished, replaced
// and reset, run in copies of one folder with --jobs 1, 3 and 8. Every run
// leaves the same console, the same standard error, TALLIX.DAT, the display
// file and the history's every row, byte for byte.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/console_lines.h"
#include "support/e2e.h"
#include "support/log_generator.h"
#include "support/state_file_bytes.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kKB = 1024;
constexpr std::size_t kMB = 1024 * kKB;

/// The board's sessions, one text cut into logs at line ends: enough for the
/// largest log from any place the logs begin at.
const std::string& sessions() {
  static const std::string text = [] {
    LogGenerator generator(28);
    std::string all;
    all.reserve(50 * kMB);
    while (all.size() < 48 * kMB) generator.session(all);
    return all;
  }();
  return text;
}

/// About `length` bytes of whole lines of the sessions from about `from` on.
std::string sessionsAt(std::size_t from, std::size_t length) {
  const std::string& text = sessions();
  const std::size_t begin = from == 0 ? 0 : text.find("\r\n", from) + 2;
  const std::size_t end = text.find("\r\n", begin + length) + 2;
  return text.substr(begin, end - begin);
}

std::string logName(int node) { return "ACTIVITY." + std::to_string(node); }

/// A log of `length` bytes of sessions of node `node`'s own, and the lines
/// that follow them.
std::string logOf(int node, std::size_t length) { return sessionsAt(node * 577 * kKB, length); }
std::string linesAfter(int node, std::size_t length, std::size_t more) {
  return sessionsAt(node * 577 * kKB + length, more);
}

/// Lines with no connect line: a date range to begin waits past them.
std::string withoutConnects(std::size_t length) {
  std::string lines;
  for (int i = 0; lines.size() < length; ++i) {
    lines += (i % 24 < 10 ? "0" : "") + std::to_string(i % 24) + ":" + (i % 60 < 10 ? "0" : "") +
             std::to_string(i % 60) + " message left for Sysop\r\n";
  }
  return lines;
}

/// `log` with the minutes of its sign-offs none but every 300th, which are
/// by turns fractions and values where single precision rounds away what is
/// added to them, the last one taking back what those added: the total stays
/// small enough for TALLIX.DAT and the display file's usage to show its last
/// bits, which the order of the additions decides.
std::string withMinutesThatRound(const std::string& log) {
  static const char* const kValues[] = {"0.1",  "16777216", "0.3",  "3.7",    "-16777216",
                                        "0.45", "2.5e7",    "1.25", "-2.5e7", "7"};
  const std::string timeLogged = "Time Logged: ";
  std::vector<std::size_t> places;
  for (std::size_t at = log.find(timeLogged); at != std::string::npos;
       at = log.find(timeLogged, at + 1)) {
    places.push_back(at + timeLogged.size());
  }
  std::string changed;
  changed.reserve(log.size());
  std::size_t copied = 0;
  long long large = 0;
  for (std::size_t i = 0; i < places.size(); ++i) {
    std::string value = "0";
    if (i + 1 == places.size()) {
      value = std::to_string(-large);
    } else if (i % 300 == 0) {
      value = kValues[i / 300 % std::size(kValues)];
      if (std::fabs(std::stod(value)) >= 1e6) large += std::llround(std::stod(value));
    }
    changed.append(log, copied, places[i] - copied);
    changed += value;
    copied = log.find(' ', places[i]);
  }
  return changed.append(log, copied);
}

/// What one run left.
struct RunOutcome {
  std::string console;
  std::string errors;
  int status = 0;
  std::string stateFile;
  std::string displayFile;
  /// Every row of the history, the events with their times included.
  std::string history;
};

/// Where two texts part, shown around that place; empty when they are one.
std::string whereTheyDiffer(const std::string& expected, const std::string& got) {
  if (expected == got) return "";
  const auto apart = static_cast<std::size_t>(
      std::mismatch(expected.begin(), expected.end(), got.begin(), got.end()).first -
      expected.begin());
  const std::size_t from = apart > 60 ? apart - 60 : 0;
  return "lengths " + std::to_string(expected.size()) + " and " + std::to_string(got.size()) +
         ", apart at byte " + std::to_string(apart) +
         ":\n  one thread: " + testing::PrintToString(expected.substr(from, 160)) +
         "\n  several:    " + testing::PrintToString(got.substr(from, 160));
}

/// A run of the board, or what the host does before it.
struct Step {
  /// Before the run, on the folder the run is made in.
  std::function<void(const BbsFolder&)> host;
  std::string when;
  std::vector<std::string> arguments;
};

struct Board {
  const char* name;
  /// Writes the board before its first run.
  std::function<void(const BbsFolder&)> build;
  std::vector<Step> steps;
  /// What the run with one thread shows, so that the board is known to
  /// have met what it is for: texts each run's console holds.
  std::vector<std::vector<std::string>> shown;
  /// The minutes logged stay below what TALLIX.DAT can hold, so that it
  /// shows their last bits.
  bool minutesShown = false;
};

void PrintTo(const Board& board, std::ostream* out) { *out << board.name; }

/// `text` with the folder's path, which the error reports name, made one
/// for every copy of the board.
std::string inAnyCopy(std::string text, const BbsFolder& folder) {
  const std::string& path = folder.path();
  for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path, at)) {
    text.replace(at, path.size(), "BBS");
  }
  return text;
}

RunOutcome outcomeOf(const BbsFolder& folder, const RunResult& run) {
  const RunResult history = runCommand(folder, {"sqlite3", "-readonly", "TALLIX.DB", ".dump"});
  return {run.output,
          inAnyCopy(run.errors, folder),
          run.status,
          folder.read("TALLIX.DAT"),
          folder.read("STATS.BBS"),
          inAnyCopy(history.output + history.errors, folder)};
}

/// The board's runs made in a copy of `built` with `jobs` threads.
std::vector<RunOutcome> runBoard(const Board& board, const BbsFolder& built, int jobs) {
  BbsFolder folder;
  fs::copy(built.path(), folder.path(), fs::copy_options::recursive);
  std::vector<RunOutcome> outcomes;
  for (const Step& step : board.steps) {
    if (step.host) step.host(folder);
    std::vector<std::string> arguments = {"--jobs", std::to_string(jobs)};
    arguments.insert(arguments.end(), step.arguments.begin(), step.arguments.end());
    outcomes.push_back(outcomeOf(folder, runTallix(folder, step.when, arguments)));
  }
  return outcomes;
}

bool canReadUnreadableFiles() {
  BbsFolder folder;
  folder.write("LOCKED", "x");
  fs::permissions(folder.pathOf("LOCKED"), fs::perms::none);
  return std::ifstream(folder.pathOf("LOCKED")).is_open();
}

void writeConfig(const BbsFolder& folder, int nodes) {
  folder.writeConfig("Parallel BBS", "", "STATS.BBS", std::to_string(nodes), "CN1", "");
}

const std::string kPrepared = "2026-12-20 08:00:00";
const std::string kFirst = "2026-12-21 09:00:00";
const std::string kSecond = "2026-12-22 09:30:00";
const std::string kThird = "2026-12-23 10:00:00";

/// Twelve nodes of mixed sizes, four of them long enough for pieces; then
/// lines on every node, many on one.
Board mixedSizes() {
  static const std::size_t kSizes[] = {3 * kKB,  40 * kMB, 150 * kKB, 9 * kMB, 700 * kKB, 17 * kMB,
                                       20 * kKB, 5 * kKB,  12 * kMB,  2 * kMB, 400 * kKB, 60 * kKB};
  return {"TwelveNodesOfMixedSizes",
          [](const BbsFolder& folder) {
            writeConfig(folder, 12);
            for (int node = 1; node <= 12; ++node)
              folder.write(logName(node), withMinutesThatRound(logOf(node, kSizes[node - 1])));
          },
          {{{}, kPrepared, {}},
           {{}, kFirst, {}},
           {[](const BbsFolder& folder) {
              for (int node = 1; node <= 12; ++node) {
                const std::size_t more = node == 4 ? 10 * kMB : 2 * kKB * node;
                folder.append(logName(node),
                              withMinutesThatRound(linesAfter(node, kSizes[node - 1], more)));
              }
            },
            kSecond,
            {}}},
          {{}, {readingLog(12), storingLog(12)}, {storingLog(4), storingLog(12)}},
          true};
}

/// Logs missing, one a folder, one with a line still being written, one
/// replaced by a shorter one and one by a longer one since the last run,
/// among logs read in pieces.
Board logsThatCannotAllBeRead() {
  return {"ErrorsAmongLongLogs",
          [](const BbsFolder& folder) {
            writeConfig(folder, 10);
            folder.makeDirectory(logName(1));
            folder.write(logName(2), logOf(2, 9 * kMB));
            folder.write(logName(4), "10:00 Connect at 2400 bps on Mo");
            folder.write(logName(5), logOf(5, 11 * kMB));
            folder.write(logName(6), logOf(6, 300 * kKB));
            folder.write(logName(7), logOf(7, 10 * kMB));
            folder.makeDirectory(logName(8));
            folder.write(logName(9), logOf(9, 4 * kMB));
          },
          {{{}, kPrepared, {}},
           {{}, kFirst, {}},
           {[](const BbsFolder& folder) {
              folder.append(logName(2), linesAfter(2, 9 * kMB, 9 * kMB));
              // The host begins the log it had not.
              folder.write(logName(3), logOf(3, 12 * kMB));
              folder.append(logName(4), "n, 01-02-95\r\n" + logOf(4, 20 * kKB));
              folder.write(logName(5), logOf(15, 3 * kMB));
              folder.append(logName(6), linesAfter(6, 300 * kKB, 5 * kKB));
              folder.write(logName(7), logOf(17, 14 * kMB));
            },
            kSecond,
            {}}},
          {{},
           {logNotFound(3), nothingNewInLog(4), logNotFound(10), "Error #"},
           {foundNewLog(5), "replaced"}}};
}

/// A log no one may read between logs read in pieces.
Board anUnreadableLog() {
  return {"AnUnreadableLog",
          [](const BbsFolder& folder) {
            writeConfig(folder, 3);
            folder.write(logName(1), logOf(1, 10 * kMB));
            folder.write(logName(2), logOf(2, 50 * kKB));
            folder.write(logName(3), logOf(3, 9 * kMB));
          },
          {{[](const BbsFolder& folder) {
              fs::permissions(folder.pathOf(logName(2)), fs::perms::none);
            },
            kPrepared,
            {}},
           {{}, kFirst, {}},
           {[](const BbsFolder& folder) {
              for (int node = 1; node <= 3; ++node)
                folder.append(logName(node), linesAfter(node, 10 * kMB, 9 * kMB));
            },
            kSecond,
            {}}},
          {{}, {"Error # 70"}, {"Error # 70"}}};
}

/// After an external reset the first connect line begins the date range: on
/// the first node, past ten megabytes without one (in a later piece than
/// the first).
Board afterAReset() {
  return {"TheDateRangeBegunAfterAReset",
          [](const BbsFolder& folder) {
            writeConfig(folder, 4);
            for (int node = 1; node <= 4; ++node)
              folder.write(logName(node), logOf(node, 100 * kKB));
          },
          {{{}, kPrepared, {}},
           {{}, kFirst, {}},
           {{}, kSecond, {"/RE"}},
           {[](const BbsFolder& folder) {
              folder.append(logName(1), withoutConnects(10 * kMB) + logOf(11, 9 * kMB));
              for (int node = 2; node <= 4; ++node)
                folder.append(logName(node), linesAfter(node, 100 * kKB, 3 * kKB));
            },
            kThird,
            {}}},
          {{}, {}, {}, {storingLog(1), storingLog(4)}}};
}

/// One node named on the command line, its log long; then every node.
Board oneNodeNamed() {
  return {"OneNodeNamed",
          [](const BbsFolder& folder) {
            writeConfig(folder, 5);
            for (int node = 1; node <= 5; ++node)
              folder.write(logName(node), logOf(node, node == 3 ? 20 * kMB : 40 * kKB));
          },
          {{{}, kPrepared, {}},
           {{}, kFirst, {"3"}},
           {[](const BbsFolder& folder) {
              folder.append(logName(3), linesAfter(3, 20 * kMB, 9 * kMB));
            },
            kSecond,
            {"3"}},
           {{}, kThird, {}}},
          {{}, {"Scanning Node # 3 log....", storingLog(3)}, {storingLog(3)}, {storingLog(5)}}};
}

class ParallelScan : public ::testing::TestWithParam<Board> {};

TEST_P(ParallelScan, EveryRunLeavesWhatOneThreadLeaves) {
  const Board& board = GetParam();
  if (board.name == std::string("AnUnreadableLog") && canReadUnreadableFiles()) {
    GTEST_SKIP() << "this user reads a file whatever its mode";
  }
  BbsFolder built;
  board.build(built);
  const std::vector<RunOutcome> oneThread = runBoard(board, built, 1);
  ASSERT_EQ(oneThread.size(), board.shown.size());
  for (std::size_t run = 0; run < oneThread.size(); ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    EXPECT_EQ(oneThread[run].errors.find("Sanitizer"), std::string::npos) << oneThread[run].errors;
    for (const std::string& text : board.shown[run]) {
      EXPECT_NE(oneThread[run].console.find(text), std::string::npos) << text << " in\n"
                                                                      << oneThread[run].console;
    }
  }
  EXPECT_NE(oneThread.back().history.find("INSERT INTO days"), std::string::npos);
  if (board.minutesShown) {
    const int minutes = nodeIn(oneThread.back().stateFile, 1).common.minutesLogged;
    EXPECT_TRUE(minutes > 0 && minutes < 32767) << minutes;
  }

  for (const int jobs : {3, 8}) {
    const std::vector<RunOutcome> several = runBoard(board, built, jobs);
    ASSERT_EQ(several.size(), oneThread.size());
    for (std::size_t run = 0; run < several.size(); ++run) {
      SCOPED_TRACE("--jobs " + std::to_string(jobs) + ", run " + std::to_string(run + 1));
      const RunOutcome& expected = oneThread[run];
      const RunOutcome& got = several[run];
      EXPECT_EQ(whereTheyDiffer(expected.console, got.console), "") << "the console";
      EXPECT_EQ(whereTheyDiffer(expected.errors, got.errors), "") << "standard error";
      EXPECT_EQ(got.status, expected.status);
      EXPECT_EQ(whereTheyDiffer(expected.stateFile, got.stateFile), "") << "TALLIX.DAT";
      EXPECT_EQ(whereTheyDiffer(expected.displayFile, got.displayFile), "") << "STATS.BBS";
      EXPECT_EQ(whereTheyDiffer(expected.history, got.history), "") << "TALLIX.DB";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, ParallelScan,
                         ::testing::Values(mixedSizes(), logsThatCannotAllBeRead(),
                                           anUnreadableLog(), afterAReset(), oneNodeNamed()),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
