// A TALLIX.DB damaged, or made by someone else, costs only the history: the
// run keeps it aside, begins it anew from the logs, and TALLIX.DAT and the
// display file are what they would have been.

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "history/open_history.h"
#include "support/console_lines.h"
#include "support/e2e.h"
#include "support/file_damage.h"

namespace {

const std::string kPrepared = "2026-12-20 08:00:00";
const std::string kFirst = "2026-12-22 10:00:00";
const std::string kSecond = "2026-12-23 10:00:00";

/// A day of calls on each node, long enough that the history has pages of
/// days past its first.
std::string logOf(int node, int calls) {
  std::string log;
  for (int call = 0; call < calls; ++call) {
    const int day = 1 + call % 28;
    char line[160];
    std::snprintf(line, sizeof line,
                  "%02d:%02d Caller %d connected at 14400 bps on Mon, 11-%02d-26\r\n"
                  "%02d:%02d Signed off. Time Logged: %d with 1 calls today\r\n",
                  call % 24, node, call, day, call % 24, node + 10, call % 50);
    log += line;
  }
  return log;
}

void prepare(const BbsFolder& folder) {
  folder.writeConfig("Damage BBS", "", "STATS.BBS", "3", "", "");
  runTallix(folder, kPrepared);
  for (int node = 1; node <= 3; ++node) {
    folder.write("ACTIVITY." + std::to_string(node), logOf(node, 400));
  }
  runTallix(folder, kFirst);
  // What the host adds before the next run.
  for (int node = 1; node <= 3; ++node) {
    folder.append("ACTIVITY." + std::to_string(node), logOf(node + 3, 5));
  }
}

std::string days(const BbsFolder& folder) {
  return runCommand(folder,
                    {"sqlite3", "-readonly", "TALLIX.DB", "select * from days order by node, day"})
      .output;
}

TEST(DamagedHistory, CostsOnlyTheHistoryWhichIsKeptAsideAndFilledAgainFromTheLogs) {
  BbsFolder reference;
  prepare(reference);
  runTallix(reference, kSecond);

  struct Case {
    const char* name;
    std::function<void(const BbsFolder&)> damage;
  };
  const auto sql = [](const char* statements) {
    return [statements](const BbsFolder& f) {
      runCommand(f, {"sqlite3", "TALLIX.DB", statements});
    };
  };
  const std::string db = "/TALLIX.DB";
  const Case cases[] = {
      {"a bit flipped in a page of days",
       [&](const BbsFolder& f) { flipBit(f.path() + db, 5 * 4096 + 1234, 2); }},
      {"a bit flipped in the layout version, making it negative",
       [&](const BbsFolder& f) { flipBit(f.path() + db, 60, 7); }},
      {"bytes overwritten",
       [&](const BbsFolder& f) { overwriteAt(f.path() + db, 9000, "garbage"); }},
      {"a page zeroed",
       [&](const BbsFolder& f) { overwriteAt(f.path() + db, 4096, std::string(4096, '\0')); }},
      {"cut short",
       [&](const BbsFolder& f) { std::filesystem::resize_file(f.path() + db, 4096 + 100); }},
      {"a huge layout version", sql("PRAGMA user_version = 2000000000")},
      {"a trigger that loops",
       sql("CREATE TRIGGER spin AFTER UPDATE ON days BEGIN "
           "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) "
           "SELECT count(*) FROM r; END")},
      {"a view that loops in place of days",
       sql("DROP TABLE days; CREATE VIEW days AS WITH RECURSIVE r(x) AS "
           "(SELECT 1 UNION ALL SELECT x + 1 FROM r) SELECT x AS node FROM r")},
      {"tables dropped", sql("DROP TABLE logs; DROP TABLE events")},
      {"no layout version", sql("PRAGMA user_version = 0")},
      {"WAL set by someone", sql("PRAGMA journal_mode = WAL")},
      {"a database of someone else's",
       [](const BbsFolder& f) {
         std::filesystem::remove(f.path() + "/TALLIX.DB");
         runCommand(
             f, {"sqlite3", "TALLIX.DB", "CREATE TABLE notes (t); INSERT INTO notes VALUES (1)"});
       }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    BbsFolder folder;
    prepare(folder);
    each.damage(folder);
    const RunResult run = runTallix(folder, kSecond);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_NE(run.output.find("*** TALLIX.DB was not valid; kept as TALLIX.DB.invalid"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(folder.exists("TALLIX.DB.invalid"));
    EXPECT_EQ(folder.read("TALLIX.DAT"), reference.read("TALLIX.DAT"));
    EXPECT_EQ(folder.read("STATS.BBS"), reference.read("STATS.BBS"));
    EXPECT_EQ(days(folder), days(reference));
    EXPECT_FALSE(folder.exists("TALLIX.DB.behind"));
    // The next run finds it whole and as it left it.
    const RunResult next = runTallix(folder, kSecond);
    EXPECT_EQ(next.output.find("TALLIX.DB was not valid"), std::string::npos);
  }
}

// Damage that the file's change time does not show, as a disk's own: the run
// meets it half way, in the marks it reads, and begins the history anew then,
// reading again the logs it had read for it before.
TEST(DamagedHistory, DamageMetHalfWayThroughARunIsKeptAsideAndFilledAgain) {
  BbsFolder reference;
  prepare(reference);
  runTallix(reference, kSecond);

  BbsFolder folder;
  prepare(folder);
  const std::string logsPage = runCommand(folder, {"sqlite3", "-readonly", "TALLIX.DB",
                                                   "SELECT pageno FROM dbstat WHERE name = 'logs'"})
                                   .output;
  flipBit(folder.pathOf("TALLIX.DB"), (std::stoi(logsPage) - 1) * 4096 + 4000, 1);
  PosixFileSystem files;
  std::string note = *files.changeStampOf(folder.pathOf("TALLIX.DB"));
  note.resize(96, ' ');
  folder.write("TALLIX.DB.checked", note);

  const RunResult run = runTallix(folder, kSecond);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("*** TALLIX.DB was not valid; kept as TALLIX.DB.invalid"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(folder.read("TALLIX.DAT"), reference.read("TALLIX.DAT"));
  EXPECT_EQ(folder.read("STATS.BBS"), reference.read("STATS.BBS"));
  EXPECT_EQ(days(folder), days(reference));
  EXPECT_FALSE(folder.exists("TALLIX.DB.behind"));
}

// A mark that says the history read past the log's end, made as a run makes
// marks (its check and its page's checksum whole), cannot have TALLIX.DAT
// read the log again: the size rule alone speaks for TALLIX.DAT.
TEST(DamagedHistory, AMarkPastTheLogsEndDoesNotHaveTallixDatReadItAgain) {
  BbsFolder reference;
  prepare(reference);
  runTallix(reference, kSecond);

  BbsFolder folder;
  prepare(folder);
  {
    PosixFileSystem files;
    HistoryStore store = openHistory(folder.pathOf("TALLIX.DB"), files, kFirst).store;
    store.begin();
    LogMark mark = *store.logMark(2);
    mark.readPosition = 3'000'000'000;
    store.setLogMark(2, mark);
    store.commit();
  }
  const RunResult run = runTallix(folder, kSecond);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.find("TALLIX.DB was not valid"), std::string::npos);
  EXPECT_EQ(run.output.find("was replaced"), std::string::npos);
  EXPECT_EQ(folder.read("TALLIX.DAT"), reference.read("TALLIX.DAT"));
  EXPECT_EQ(folder.read("STATS.BBS"), reference.read("STATS.BBS"));
}

}  // namespace
