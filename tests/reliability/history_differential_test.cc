// Generated runs of a board of three nodes, each run twice: once with
// TALLIX.DB kept, deleted before every run, or deleted now and then, and once
// where no history can be kept at all. The host appends to the logs, stops
// inside a line, replaces a log by a shorter one, one as long, or a longer
// one; some runs reset the statistics (/RE, /RB, /RD) or scan one node.
//
// The reference is the board where a folder stands at TALLIX.DB's name: the
// history fails before it reads a byte, so it never reads ahead of TALLIX.DAT
// and nothing of it reaches TALLIX.DAT, the display file or the console. Its
// runs say "*** History not kept: " and why, which is left out of its console.
// The board with the history must make every console call (text, cursor
// moves, the spinner's turns) and write TALLIX.DAT and the display file byte
// for byte as the reference does, after every run, but for one exception: a
// log the history finds replaced where the size rule cannot (not shorter than
// recorded) says "*** Log # n was replaced; read from its start", which is
// left out of its console, and TALLIX.DAT reads it from its start where its
// position lay within what the history had read. The reference is shown that
// log from its start too, its position set to 1 before its run (and put back
// where the run stored nothing). The line is allowed only where the host
// replaced the log since the node's record was last stored.
//
// At the end the history's days are those one run from nothing gives over
// every log the history has been asked about since it was last begun, each
// as the last run asked about it saw it.
//
// The runs are the real ones, in-process, on the real files of temporary
// folders, seeded: the same scenarios every time.

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "run/run.h"
#include "support/fake_clock.h"
#include "support/log_generator.h"
#include "support/memory_console.h"
#include "support/state_file_bytes.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNodes = 3;
/// Host scripts, each run under the three ways of keeping the history.
constexpr int kScripts = 100;
/// No line of the logs is dated after it, so that no day is held back to it.
const std::string kRunDate = "06-15-1996";

std::string configFor(int logs) {
  return "Differential BBS\r\nsysop\r\ndata/\r\nSTATS.BBS\r\n" + std::to_string(logs) +
         "\r\nCN1\r\nbak/\r\n";
}

std::string logName(int node) { return "data/ACTIVITY." + std::to_string(node); }

/// Every call a run makes on the console, one entry each, on a screen that
/// animates: two runs that make the same calls show the same on any console.
/// A move names its row from the cursor's, so that a line taken out leaves
/// the moves after it as they were.
using Calls = std::vector<std::string>;
const std::string kWrite = "write ";
const std::string kLineEnd = "line end";
/// What a status line begins with from column 1: blanks up to column 10.
const std::string kIndent = kWrite + std::string(9, ' ');

class TranscriptConsole final : public Console {
 public:
  void clear() override {
    screen_.clear();
    calls.push_back("clear");
  }
  void moveTo(int row, int column) override {
    calls.push_back("move " + std::to_string(row - screen_.row()) + "," + std::to_string(column));
    screen_.moveTo(row, column);
  }
  void write(std::string_view text) override {
    screen_.write(text);
    calls.push_back(kWrite + std::string(text));
  }
  void lineEnd() override {
    screen_.lineEnd();
    calls.push_back(kLineEnd);
  }
  int row() const override { return screen_.row(); }
  int column() const override { return screen_.column(); }
  void sound(int hertz, int clockTicks) override {
    calls.push_back("sound " + std::to_string(hertz) + "," + std::to_string(clockTicks));
  }
  bool animates() const override { return true; }
  void diagnose(std::string_view line) override {
    calls.push_back("diagnose " + std::string(line));
  }

  Calls calls;

 private:
  MemoryConsole screen_;
};

bool continuesTheLine(const Calls& calls, std::size_t at) {
  return at < calls.size() && calls[at].starts_with(kWrite) && calls[at] != kIndent;
}

/// Takes the status lines whose text begins with `text` out of `calls`: the
/// blanks before it, its pieces, a line end the fit of a piece made, and its
/// own line end. Returns the texts of the lines taken.
std::vector<std::string> takeStatusLines(Calls& calls, std::string_view text) {
  std::vector<std::string> taken;
  Calls kept;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i] != kIndent || i + 1 >= calls.size() ||
        !calls[i + 1].starts_with(kWrite + std::string(text))) {
      kept.push_back(calls[i]);
      continue;
    }
    std::string line;
    std::size_t at = i + 1;
    for (; at < calls.size(); ++at) {
      if (calls[at] == kLineEnd && !continuesTheLine(calls, at + 1)) break;
      if (calls[at].starts_with(kWrite)) line += calls[at].substr(kWrite.size());
    }
    taken.push_back(line);
    i = at;
  }
  calls = kept;
  return taken;
}

/// Whether the run stored node `node`'s record.
bool storedNode(const Calls& calls, int node) {
  const std::string number = kWrite + " " + std::to_string(node) + " ";
  for (std::size_t i = 0; i + 1 < calls.size(); ++i) {
    if (calls[i] == kWrite + "Storing Updated File Info on LOG#" && calls[i + 1] == number) {
      return true;
    }
  }
  return false;
}

/// Runs TALLIX in-process in `folder`, on its real files, at `time` of the
/// run date, scanning with `jobs` threads; gives its console calls.
Calls runIn(const TempFolder& folder, const std::string& commandTail, const std::string& time,
            int jobs = 1) {
  const fs::path previous = fs::current_path();
  fs::current_path(folder.path());
  TranscriptConsole console;
  FakeClock clock;
  clock.date = kRunDate;
  clock.time = time;
  PosixFileSystem files;
  Platform platform{console, clock, files};
  runTallix(commandTail, platform, jobs);
  fs::current_path(previous);
  // Reports name the folder, which is another for each board.
  for (std::string& call : console.calls) {
    for (std::size_t at; (at = call.find(folder.path())) != std::string::npos;) {
      call.replace(at, folder.path().size(), "BBS");
    }
  }
  return console.calls;
}

/// The rows of a query of `database`, each a list of its columns' names and
/// values; nothing for a database that is not there.
using Row = std::vector<std::pair<std::string, std::string>>;
std::vector<Row> query(const std::string& database, const std::string& sql) {
  std::vector<Row> rows;
  if (!fs::exists(database)) return rows;
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
  int result = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  if (result == SQLITE_OK) result = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  while (result == SQLITE_OK && (result = sqlite3_step(statement)) == SQLITE_ROW) {
    Row& row = rows.emplace_back();
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      const unsigned char* text = sqlite3_column_text(statement, column);
      row.emplace_back(sqlite3_column_name(statement, column),
                       text ? reinterpret_cast<const char*>(text) : "NULL");
    }
    result = SQLITE_OK;
  }
  if (result != SQLITE_DONE) {
    ADD_FAILURE() << database << ": " << sqlite3_errmsg(db);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

std::string columnOf(const Row& row, std::string_view name) {
  for (const auto& [column, value] : row) {
    if (column == name) return value;
  }
  return "";
}

/// The history's days, node and day to every count of the day's row; the
/// logs of nodes past kNodes are counted as the node they stand for.
using Days = std::map<std::string, std::map<std::string, std::int64_t>>;
Days daysIn(const TempFolder& folder) {
  Days days;
  for (const Row& row : query(folder.pathOf("data/TALLIX.DB"), "SELECT * FROM days")) {
    const int node = (std::stoi(columnOf(row, "node")) - 1) % kNodes + 1;
    std::map<std::string, std::int64_t>& counts =
        days[std::to_string(node) + " " + columnOf(row, "day")];
    for (const auto& [column, value] : row) {
      if (column != "node" && column != "day") counts[column] += std::stoll(value);
    }
  }
  return days;
}

std::string textOf(const Days& days) {
  std::ostringstream text;
  for (const auto& [day, counts] : days) {
    text << day << ":";
    for (const auto& [column, count] : counts) {
      if (count != 0) text << " " << column << "=" << count;
    }
    text << "\n";
  }
  return text.str();
}

/// How far the history had read each node's log: its 1-based read position.
std::map<int, std::int64_t> historyPositions(const TempFolder& folder) {
  std::map<int, std::int64_t> positions;
  for (const Row& row :
       query(folder.pathOf("data/TALLIX.DB"), "SELECT node, read_position FROM logs")) {
    positions[std::stoi(columnOf(row, "node"))] = std::stoll(columnOf(row, "read_position"));
  }
  return positions;
}

enum class Keeping { kKept, kDeletedBeforeEveryRun, kDeletedNowAndThen };
constexpr std::array kKeepings{Keeping::kKept, Keeping::kDeletedBeforeEveryRun,
                               Keeping::kDeletedNowAndThen};

const char* nameOf(Keeping keeping) {
  switch (keeping) {
    case Keeping::kKept: return "kept";
    case Keeping::kDeletedBeforeEveryRun: return "deleted before every run";
    case Keeping::kDeletedNowAndThen: return "deleted now and then";
  }
  return "";
}

/// A node's log as the host writes it.
struct HostLog {
  explicit HostLog(std::uint64_t seed = 0) : writer(seed) {}

  bool exists = false;
  std::string bytes;
  /// The rest of the line the host is in the middle of.
  std::string pending;
  LogGenerator writer;
  /// Which log of the node this is: a new one after each replacement or reset.
  int version = 0;
  bool replacedSinceStored = false;
};

/// Whole sessions of `writer` up to at least `size` bytes.
std::string sessionsOf(LogGenerator& writer, std::size_t size) {
  std::string text;
  do writer.session(text);
  while (text.size() < size);
  return text;
}

/// The host's doings on one node between two runs; says what it did.
std::string hostRound(HostLog& log, Lcg& random, std::uint64_t seed) {
  const std::uint32_t choice = random.below(12);
  if (choice <= 1) return "-";
  if (choice <= 7) {
    std::string text = log.pending + sessionsOf(log.writer, 1 + random.below(600));
    // Stopped anywhere: inside a line, between the two bytes of its end, or
    // after it.
    const std::size_t cut = choice == 7 ? random.below(text.size() + 1) : text.size();
    log.bytes += text.substr(0, cut);
    log.pending = text.substr(cut);
    log.exists = true;
    return choice == 7 ? "cut" : "appended";
  }
  if (choice == 8 && log.bytes.empty()) return "-";
  // Another log in its place, written by a writer of its own.
  const std::size_t length = choice == 8   ? random.below(log.bytes.size())
                             : choice == 9 ? log.bytes.size()
                                           : log.bytes.size() + 1 + random.below(800);
  log.writer = LogGenerator(seed);
  const std::string text = sessionsOf(log.writer, length + 1);
  log.bytes = text.substr(0, length);
  log.pending = text.substr(length);
  log.exists = true;
  ++log.version;
  log.replacedSinceStored = true;
  return choice == 8 ? "shorter" : choice == 9 ? "as long" : "longer";
}

void writeLogs(const TempFolder& folder, const std::array<HostLog, kNodes + 1>& logs) {
  for (int node = 1; node <= kNodes; ++node) {
    if (logs[node].exists) {
      folder.write(logName(node), logs[node].bytes);
    } else {
      fs::remove(folder.pathOf(logName(node)));
    }
  }
}

void prepare(const TempFolder& folder, int logs) {
  folder.makeDirectory("data");
  folder.makeDirectory("bak");
  folder.write("TALLIX.CFG", configFor(logs));
}

/// The first entry where `a` and `b` differ, with the entries around it.
std::string firstDifference(const Calls& a, const Calls& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  std::ostringstream text;
  text << "console call " << at << ":\n";
  for (std::size_t i = at > 4 ? at - 4 : 0; i < at + 4 && i < std::max(a.size(), b.size()); ++i) {
    text << "  " << (i < a.size() ? a[i] : "(none)") << "  |  " << (i < b.size() ? b[i] : "(none)")
         << "\n";
  }
  return text.str();
}

std::string firstDifference(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  return "byte " + std::to_string(at) + " of " + std::to_string(a.size()) + " and " +
         std::to_string(b.size());
}

struct Figures {
  int scenarios = 0;
  int runs = 0;
  int replacedLines = 0;
  int differing = 0;
  int daysDiffering = 0;
  std::vector<std::string> examples;
};

/// Replays script `script` with the history kept as `keeping` beside the
/// reference, the board with the history scanned with `jobs` threads and the
/// reference with one; adds what it found to `figures`.
void runScenario(int script, Keeping keeping, int jobs, Figures& figures) {
  Lcg random(std::uint64_t{1995} + static_cast<std::uint64_t>(script));
  std::uint64_t nextSeed = 7000 + static_cast<std::uint64_t>(script) * 100;
  TempFolder withHistory, reference;
  prepare(withHistory, kNodes);
  prepare(reference, kNodes);
  reference.makeDirectory("data/TALLIX.DB");
  std::array<HostLog, kNodes + 1> logs;
  for (int node = 1; node <= kNodes; ++node) logs[node] = HostLog(nextSeed++);
  // The logs the history has been asked about since it was begun, each as
  // last seen: node, then the log's version.
  std::array<std::map<int, std::string>, kNodes + 1> asked;

  std::ostringstream story;
  story << "script " << script << ", history " << nameOf(keeping) << ":\n";
  std::string problem;
  runIn(withHistory, "", "00:00:00", jobs);
  runIn(reference, "", "00:00:00");
  const int steps = 4 + static_cast<int>(random.below(6));
  for (int step = 1; step <= steps && problem.empty(); ++step) {
    story << "  " << step << ":";
    for (int node = 1; node <= kNodes; ++node) {
      story << " " << hostRound(logs[node], random, nextSeed++);
    }
    writeLogs(withHistory, logs);
    writeLogs(reference, logs);
    const bool lost = keeping == Keeping::kDeletedBeforeEveryRun ||
                      (keeping == Keeping::kDeletedNowAndThen && random.below(3) == 0);
    const std::uint32_t kind = random.below(24);
    std::string commandTail = kind == 0 ? "/RE" : kind == 1 ? "/RB" : kind == 2 ? "/RD" : "";
    // A history begun in a run of one node knows none of the others, and is
    // asked about them only once they have new lines: no such run here.
    if (kind >= 3 && kind <= 5 && !lost) commandTail = std::to_string(kind - 2);
    story << "; run \"" << commandTail << "\"" << (lost ? ", history deleted" : "") << "\n";
    if (lost) {
      for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        fs::remove(withHistory.pathOf(std::string("data/TALLIX.DB") + suffix));
      }
      for (auto& node : asked) node.clear();
    }

    const bool historyMissing = !withHistory.exists("data/TALLIX.DB");
    const std::map<int, std::int64_t> historyRead = historyPositions(withHistory);
    const std::string stateBefore = reference.read("data/TALLIX.DAT");
    const std::string time = "0" + std::to_string(step) + ":00:00";
    Calls kept = runIn(withHistory, commandTail, time, jobs);
    ++figures.runs;

    // Each replaced line is shown to the reference as the size rule would.
    std::string state = stateBefore;
    std::map<int, std::string> patched;
    for (const std::string& line : takeStatusLines(kept, "*** Log #")) {
      int node = 0;
      if (std::sscanf(line.c_str(), "*** Log # %d was replaced; read from its start", &node) != 1 ||
          line != "*** Log # " + std::to_string(node) + " was replaced; read from its start") {
        problem = "a line of its own: " + line;
        break;
      }
      ++figures.replacedLines;
      const NodeRecord record = nodeIn(stateBefore, node);
      if (!logs[node].replacedSinceStored ||
          static_cast<std::int64_t>(logs[node].bytes.size()) < record.logLength) {
        problem = "\"" + line + "\" where the log was not replaced as long or longer";
        break;
      }
      const std::int64_t stateStart = std::max(0, record.readPosition - 1);
      if (historyRead.contains(node) && stateStart <= historyRead.at(node) - 1) {
        NodeRecord fromTheStart = record;
        fromTheStart.readPosition = 1;
        state.replace(static_cast<std::size_t>(node) * kRecordLength, kRecordLength,
                      nodeBytes(fromTheStart));
        patched[node] = nodeBytes(record);
      }
    }
    if (!problem.empty()) break;
    reference.write("data/TALLIX.DAT", state);
    Calls alone = runIn(reference, commandTail, time);
    takeStatusLines(alone, "*** History not kept: ");
    std::string stateAlone = reference.read("data/TALLIX.DAT");
    for (const auto& [node, record] : patched) {
      const std::size_t at = static_cast<std::size_t>(node) * kRecordLength;
      if (stateAlone.compare(at, kRecordLength, state, at, kRecordLength) == 0) {
        stateAlone.replace(at, kRecordLength, record);
      }
    }
    reference.write("data/TALLIX.DAT", stateAlone);

    if (kept != alone) {
      problem = firstDifference(kept, alone);
    } else if (const std::string dat = withHistory.read("data/TALLIX.DAT"); dat != stateAlone) {
      problem = "TALLIX.DAT, " + firstDifference(dat, stateAlone);
    } else if (const std::string display = withHistory.read("STATS.BBS");
               display != reference.read("STATS.BBS")) {
      problem = "the display file, " + firstDifference(display, reference.read("STATS.BBS"));
    }

    // What the run did to the logs and to what the history was asked about.
    const bool scans = !commandTail.starts_with("/");
    for (int node = 1; node <= kNodes; ++node) {
      HostLog& log = logs[node];
      if (storedNode(kept, node)) log.replacedSinceStored = false;
      const bool scanned = commandTail.empty() || commandTail == std::to_string(node);
      if (!scans || !scanned || !log.exists) continue;
      const NodeRecord record = nodeIn(stateBefore, node);
      const auto length = static_cast<std::int64_t>(log.bytes.size());
      if (historyMissing || length != record.logLength ||
          std::max(0, record.readPosition - 1) < length) {
        asked[node][log.version] = log.bytes;
      }
    }
    if (commandTail == "/RB" || commandTail == "/RD") {
      // Before the logs go, the history reads what it has not of each one,
      // and is begun from them where it was missing.
      for (int node = 1; node <= kNodes; ++node) {
        if (logs[node].exists) asked[node][logs[node].version] = logs[node].bytes;
      }
      for (HostLog& log : logs) {
        // The host begins each log anew.
        const int version = log.version + 1;
        log = HostLog(nextSeed++);
        log.version = version;
      }
      // The sysop takes the backups away, so that the next /RB has room.
      for (const TempFolder* folder : {&withHistory, &reference}) {
        fs::remove_all(folder->pathOf("bak"));
        folder->makeDirectory("bak");
      }
    }
  }

  bool daysDiffer = false;
  if (problem.empty()) {
    // One run from nothing over every log asked about, the nth of each node
    // as node n + kNodes * (its place - 1).
    std::size_t places = 1;
    for (const auto& node : asked) places = std::max(places, node.size());
    TempFolder onePass;
    prepare(onePass, kNodes * static_cast<int>(places));
    runIn(onePass, "", "00:00:00");
    for (int node = 1; node <= kNodes; ++node) {
      int place = 0;
      for (const auto& [version, bytes] : asked[node]) {
        onePass.write(logName(node + kNodes * place++), bytes);
      }
    }
    runIn(onePass, "", "01:00:00");
    const Days expected = daysIn(onePass);
    const Days found = daysIn(withHistory);
    if (found != expected) {
      daysDiffer = true;
      problem = "the history's days:\n" + textOf(found) + "one run over its logs gives:\n" +
                textOf(expected);
    }
  }

  ++figures.scenarios;
  if (problem.empty()) return;
  ++(daysDiffer ? figures.daysDiffering : figures.differing);
  if (figures.examples.size() < 5) figures.examples.push_back(story.str() + problem);
}

/// Replays the first `scripts` scripts with every way of keeping the
/// history, its board scanned with `jobs` threads.
void expectTallixDatBlindToTheHistory(int scripts, int jobs) {
  Figures figures;
  for (int script = 0; script < scripts; ++script) {
    for (Keeping keeping : kKeepings) runScenario(script, keeping, jobs, figures);
  }
  std::cout << figures.scenarios << " scenarios, " << figures.runs << " runs, "
            << figures.replacedLines << " logs said to be replaced; " << figures.differing
            << " differed from the runs without the history, " << figures.daysDiffering
            << " in the history's days\n";
  for (const std::string& example : figures.examples) ADD_FAILURE() << example;
  EXPECT_EQ(figures.differing, 0);
  EXPECT_EQ(figures.daysDiffering, 0);
  // Every case of the generator came up: some logs were said to be replaced.
  EXPECT_GT(figures.replacedLines, 10 * scripts / kScripts);
}

TEST(HistoryDifferential, TallixDatDoesNotSeeTheHistory) {
  expectTallixDatBlindToTheHistory(kScripts, 1);
}

// The board with the history scanned by four threads makes every console
// call and writes every byte as the reference does on one.
TEST(HistoryDifferential, TallixDatDoesNotSeeTheHistoryScannedBySeveralThreads) {
  expectTallixDatBlindToTheHistory(kScripts / 4, 4);
}

}  // namespace
