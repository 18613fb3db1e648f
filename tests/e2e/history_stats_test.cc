// tallix-stats' queries of the history: a small TALLIX.DB made through the
// history's own store in a temporary BBS folder, each query in each form,
// the filters, and the faults a sysop can meet. tallix-stats only reads it.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "history/board_days.h"
#include "history/history_store.h"
#include "history/open_history.h"
#include "support/e2e.h"

namespace {

using Json = nlohmann::json;

// The clock handed to each tallix-stats run. It lies after the newest fixture event, 2026-12-23
// 07:00:00, so the whole fixture history is in its past and the results don't depend on the real
// date.
constexpr const char* kClock = "2026-12-23 09:00:00";

// Dereferences the parsed day without a check, so it takes valid ISO dates only. The tests pass
// literals.
Day day(const char* iso) { return *dayOfIsoText(iso); }

// Builds one day's counts so that a wrong index shows up in the output: 14400 bps calls go to
// speed slot 3 and hour 9, those at 33600 and up to slot 11 and hour 23. Messages repeat the first
// count and doors is 1 for each node and day. The weekday is slot 1, Monday, whatever the date is,
// so the Tuesday 2026-12-22 counts as Monday too.
DayCounts counts(std::int64_t at14400, std::int64_t at33600, std::int64_t minutes) {
  DayCounts made;
  made.speed[3] = at14400;
  made.speed[11] = at33600;
  made.weekday[1] = at14400 + at33600;
  made.hour[9] = at14400;
  made.hour[23] = at33600;
  made.messages = at14400;
  made.doors = 1;
  made.minutesLogged = minutes;
  return made;
}

/// A board of two nodes with three days of history over two months and four events.
class HistoryFolder : public BbsFolder {
 public:
  // Fills the database before any program runs on it. The store is a local, so it is gone when the
  // constructor ends, and it is declared after the file system it was opened with, so it is
  // destroyed first. The expected texts of many tests below are worked out from these numbers; a
  // changed count here changes them all.
  HistoryFolder() {
    writeConfig("History BBS", "", "STATS.BBS", "2", "", "");
    PosixFileSystem files;
    // Opening a history that isn't there yet records an event of its own, "begun anew" at the time
    // given here. It is the first of the four events, though only three are added below.
    HistoryStore store = openHistory(pathOf("TALLIX.DB"), files, "2026-11-30 08:00:00").store;
    store.begin();
    // Minutes are chosen for round shares of a day's 1440: 144 are 10 %, and the two nodes' 720 on
    // 2026-12-21 are 50 % each and 100 % together. That day belongs to both nodes, so queries of
    // the whole board have something to add up.
    store.addToDay(1, day("2026-11-30"), counts(2, 0, 144));
    store.addToDay(1, day("2026-12-21"), counts(3, 1, 720));
    store.addToDay(2, day("2026-12-21"), counts(0, 2, 720));
    store.addToDay(2, day("2026-12-22"), counts(4, 0, 60));
    // One run that read two logs, each given as node, bytes and lines. A query of one node shows
    // that node's part, 1200 bytes and 30 lines for node 1; a query of all nodes shows the sum,
    // 2000 and 50.
    store.addEvent({EventKind::kRun,
                    "2026-12-22 08:00:00",
                    "2026-12-22 08:00:01",
                    "scan",
                    {},
                    {{1, 1200, 30}, {2, 800, 20}}});
    // This event belongs to node 2 alone, so it must be absent from a query of node 1. The reset
    // after it names no node and shows up for either.
    store.addEvent({EventKind::kReplacedLog, "2026-12-22 08:00:01", "", "", 2, {}});
    store.addEvent({EventKind::kReset, "2026-12-23 07:00:00", "", "/RB", {}, {}});
    store.commit();
  }
};

RunResult runStats(const BbsFolder& folder, const std::vector<std::string>& arguments) {
  return runProgram(TALLIX_STATS_BINARY, folder, kClock, arguments);
}

/// Runs `statement` on the folder's TALLIX.DB as a run of tallix writes it,
/// every page's checksum whole: a history crafted to be read, not damage.
void changeHistory(const BbsFolder& folder, const std::string& statement) {
  PosixFileSystem files;
  Database database(files, folder.pathOf("TALLIX.DB"), DatabaseAccess::kReadWrite, 0);
  // Changes the stored rows directly, past the history's store. The recount that follows is needed
  // because queries without --node read the board's own days: without it they would still show the
  // old sums.
  database.exec(statement);
  // The board's days follow the days changed, as a run keeps them.
  recountBoardDays(database);
}

/// The lines of `text`, each without its "\n".
std::vector<std::string> linesOf(const std::string& text) {
  // An empty line in the middle is kept, but a closing "\n" adds no empty line at the end:
  // "a\n\nb\n" gives "a", "" and "b". The row counts in the tests rely on this.
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    // When no "\n" is left, end is npos and the length is still huge after the subtraction, so
    // substr takes the rest of the text.
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Counts overlapping matches too, since the search goes on one byte after the last hit. The JSON
// keys looked for below can't overlap themselves.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Compares whole outputs, so column widths, titles and order are all pinned. Usage is a share of
// all minutes in the period: node 2's 780 minutes of December's 31 days are 780 / 44640 = 1.75 %,
// and 1440 minutes from the 1st to the 21st are one day of 21, 4.76 %.
TEST(HistoryStats, EachQueryInTheTable) {
  HistoryFolder folder;
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
  };
  // clang-format off
  const Case cases[] = {
      {{"--days"},
       "History by day, all nodes\n"
       "      Date Calls New users Messages Uploads Downloads Doors Minutes    Usage\n"
       "2026-11-30     2         0        2       0         0     1     144  10.00 %\n"
       "2026-12-21     6         0        3       0         0     2    1440 100.00 %\n"
       "2026-12-22     4         0        4       0         0     1      60   4.17 %\n"},
      {{"--months", "--node", "2"},
       "History by month, node 2\n"
       "  Month Calls New users Messages Uploads Downloads Doors Minutes  Usage\n"
       "2026-12     6         0        4       0         0     2     780 1.75 %\n"},
      {{"--years", "--begin", "2026-12-01", "--end", "2026-12-21"},
       "History by year, all nodes, from 2026-12-01, to 2026-12-21\n"
       "Year Calls New users Messages Uploads Downloads Doors Minutes  Usage\n"
       "2026     6         0        3       0         0     2    1440 4.76 %\n"},
      {{"--top", "2"},
       "The 2 busiest days, all nodes\n"
       "      Date Calls New users Messages Uploads Downloads Doors Minutes    Usage\n"
       "2026-12-21     6         0        3       0         0     2    1440 100.00 %\n"
       "2026-12-22     4         0        4       0         0     1      60   4.17 %\n"},
      {{"--days", "--begin", "2027-01-01"},
       "History by day, all nodes, from 2027-01-01\n"
       "Date Calls New users Messages Uploads Downloads Doors Minutes Usage\n"
       "No activity in the history here.\n"},
      {{"--events", "--node", "1"},
       "Events of node 1\n"
       "            Started               Ended      Event Node Bytes read Lines read Detail\n"
       "2026-11-30 08:00:00                     begun anew\n"
       "2026-12-22 08:00:00 2026-12-22 08:00:01        run            1200         30   scan\n"
       "2026-12-23 07:00:00                          reset                               /RB\n"},
  };
  // clang-format on
  for (const Case& each : cases) {
    SCOPED_TRACE(testing::PrintToString(each.arguments));
    const RunResult result = runStats(folder, each.arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output, each.output);
  }
}

// Node 1 from December on has a single day, 2026-12-21, with 3 + 1 = 4 calls and 720 of 1440
// minutes. Filters that weren't given must be null in the document, not left out or empty.
TEST(HistoryStats, JsonOfAPeriodQuery) {
  HistoryFolder folder;
  const RunResult result =
      runStats(folder, {"--json", "--days", "--node", "1", "--begin", "2026-12-01"});
  ASSERT_EQ(result.status, 0) << result.errors;
  const Json document = Json::parse(result.output);
  EXPECT_EQ(document["json_version"], 1);
  EXPECT_EQ(document["period"], "day");
  EXPECT_EQ(document["node"], 1);
  EXPECT_EQ(document["begin"], "2026-12-01");
  EXPECT_TRUE(document["end"].is_null());
  ASSERT_EQ(document["rows"].size(), 1u);
  const Json& row = document["rows"][0];
  EXPECT_EQ(row["date"], "2026-12-21");
  EXPECT_EQ(row["calls"], 4);
  EXPECT_EQ(row["calls_by_speed"].size(), 12u);
  EXPECT_EQ(row["calls_by_speed"]["14400"], 3);
  EXPECT_EQ(row["calls_by_speed"]["33600+"], 1);
  EXPECT_EQ(row["weekdays"], Json::parse("[0,4,0,0,0,0,0]"));
  ASSERT_EQ(row["hours"].size(), 24u);
  EXPECT_EQ(row["hours"][9], 3);
  EXPECT_EQ(row["hours"][23], 1);
  EXPECT_EQ(row["messages"], 3);
  EXPECT_EQ(row["doors"], 1);
  EXPECT_EQ(row["minutes_logged"], 720);
  EXPECT_EQ(row["usage_percent"], 50);

  // The order of the options is free: --json follows the query here and precedes it above.
  // December has 6 + 4 = 10 calls, and with November's 2 the year has 12.
  const Json months = Json::parse(runStats(folder, {"--months", "--json"}).output);
  EXPECT_EQ(months["period"], "month");
  EXPECT_TRUE(months["node"].is_null());
  EXPECT_EQ(months["rows"][0]["month"], "2026-11");
  EXPECT_EQ(months["rows"][1]["month"], "2026-12");
  EXPECT_EQ(months["rows"][1]["calls"], 10);
  const Json years = Json::parse(runStats(folder, {"--years", "--json"}).output);
  EXPECT_EQ(years["rows"][0]["year"], "2026");
  EXPECT_EQ(years["rows"][0]["calls"], 12);
  const Json top = Json::parse(runStats(folder, {"--top", "1", "--json"}).output);
  EXPECT_EQ(top["top"], 1);
  EXPECT_EQ(top["rows"].size(), 1u);
  EXPECT_EQ(top["rows"][0]["date"], "2026-12-21");
}

/// Adds each count of `row` to the same count of `sum` (a row of a period
/// query's JSON, its counts in objects and arrays); texts stay as they are.
void addCountsOf(Json& sum, const Json& row) {
  // Only integers are added, in place in the sum. Objects and arrays are walked, and what remains,
  // such as the period's name, is left as it is.
  if (sum.is_number_integer()) {
    sum = sum.get<std::int64_t>() + row.get<std::int64_t>();
    return;
  }
  if (!sum.is_structured()) return;
  std::size_t index = 0;
  for (auto count = sum.begin(); count != sum.end(); ++count, ++index) {
    // Object members are matched by name and array elements by position. at() throws when the row
    // lacks one, so rows of different shape end the test instead of giving a wrong sum.
    addCountsOf(*count, sum.is_object() ? row.at(count.key()) : row.at(index));
  }
}

// What tallix-stats reads of the whole board (its board's days) is what it
// reads of each node (their days) summed: every count of every period, and
// the same busiest days.
TEST(HistoryStats, TheWholeBoardIsItsNodesSummed) {
  HistoryFolder folder;
  const auto rowsOf = [&](std::vector<std::string> arguments) {
    arguments.emplace_back("--json");
    const RunResult result = runStats(folder, arguments);
    // An expectation and not an assertion, because ASSERT_EQ returns without a value and can't be
    // used in a lambda that returns rows.
    EXPECT_EQ(result.status, 0) << result.errors;
    Json rows = Json::parse(result.output)["rows"];
    // A share, not a count: the same figures give the same share.
    for (Json& row : rows) row.erase("usage_percent");
    return rows;
  };
  // Each node's rows of the query, summed period by period, in their order.
  const auto nodesSummed = [&](const std::string& query, const std::string& key) {
    // The map sorts by the period's text. ISO dates, months and years sort the same way as text
    // and as time, so the result has the order in which the board's rows are expected.
    std::map<std::string, Json> summed;
    for (const char* node : {"1", "2"}) {
      for (const Json& row : rowsOf({query, "--node", node})) {
        // The first row of a period is copied in whole, and a later one is added to it. For
        // 2026-12-21, node 1's row with 4 calls goes in and node 2's 2 are added, which makes 6.
        const auto [at, first] = summed.try_emplace(row.at(key).get<std::string>(), row);
        if (!first) addCountsOf(at->second, row);
      }
    }
    Json rows = Json::array();
    for (const auto& [period, row] : summed) rows.push_back(row);
    return rows;
  };
  // The row counts guard against two empty results passing as equal. Node 1 has 2026-11-30 and
  // 2026-12-21, node 2 has 2026-12-21 and 2026-12-22: three days, two months, one year.
  const struct {
    const char* query;
    const char* key;
    std::size_t rows;
  } periods[] = {{"--days", "date", 3}, {"--months", "month", 2}, {"--years", "year", 1}};
  for (const auto& period : periods) {
    SCOPED_TRACE(period.query);
    const Json board = rowsOf({period.query});
    EXPECT_EQ(board, nodesSummed(period.query, period.key));
    EXPECT_EQ(board.size(), period.rows);
  }
  // The busiest days of the board: the nodes' days summed, by calls.
  Json days = nodesSummed("--days", "date");
  // Most calls first, 6, 4 and 2 here, with days of equal calls left in date order. The erase
  // after it needs at least two days.
  std::stable_sort(days.begin(), days.end(),
                   [](const Json& a, const Json& b) { return a["calls"] > b["calls"]; });
  days.erase(days.begin() + 2, days.end());
  EXPECT_EQ(rowsOf({"--top", "2"}), days);
  EXPECT_EQ(days[0]["date"], "2026-12-21");
}

TEST(HistoryStats, CsvOfPeriodsAndEvents) {
  HistoryFolder folder;
  // The end day is included, so this leaves just 2026-11-30. Its two calls appear four times in
  // the row, under calls, speed_14400, weekday_mon and hour_09, and once more as messages.
  const RunResult days = runStats(folder, {"--csv", "--days", "--end", "2026-11-30"});
  ASSERT_EQ(days.status, 0) << days.errors;
  EXPECT_EQ(days.output,
            "date,calls,speed_300-1200,speed_2400,speed_9600,speed_14400,speed_16800,"
            "speed_19200,speed_21600,speed_24000,speed_26400,speed_28800,speed_31200,"
            "speed_33600+,weekday_sun,weekday_mon,weekday_tue,weekday_wed,weekday_thu,"
            "weekday_fri,weekday_sat,hour_00,hour_01,hour_02,hour_03,hour_04,hour_05,hour_06,"
            "hour_07,hour_08,hour_09,hour_10,hour_11,hour_12,hour_13,hour_14,hour_15,hour_16,"
            "hour_17,hour_18,hour_19,hour_20,hour_21,hour_22,hour_23,new_users,messages,"
            "uploads,downloads,doors,minutes_logged,usage_percent\n"
            "2026-11-30,2,0,0,0,2,0,0,0,0,0,0,0,0,0,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2,0,0,0,0,0,0,"
            "0,0,0,0,0,0,0,0,0,2,0,0,1,144,10\n");
  const RunResult events = runStats(folder, {"--events", "--csv", "--begin", "2026-12-22"});
  ASSERT_EQ(events.status, 0) << events.errors;
  EXPECT_EQ(events.output,
            "kind,started,ended,node,bytes_read,lines_read,detail\n"
            "run,2026-12-22 08:00:00,2026-12-22 08:00:01,,2000,50,scan\n"
            "replaced log,2026-12-22 08:00:01,,2,,,\n"
            "reset,2026-12-23 07:00:00,,,,,/RB\n");
  // Node 2 sees all four events: the two that name no node, the replaced log of its own and the
  // run. The run's logs are cut down to node 2's entry.
  const Json json = Json::parse(runStats(folder, {"--events", "--json", "--node", "2"}).output);
  ASSERT_EQ(json["events"].size(), 4u);
  EXPECT_EQ(json["events"][1]["kind"], "run");
  EXPECT_EQ(json["events"][1]["logs"],
            Json::parse(R"([{"node": 2, "bytes_read": 800, "lines_read": 20}])"));
  EXPECT_EQ(json["events"][2]["node"], 2);
  EXPECT_TRUE(json["events"][3]["ended"].is_null());
}

TEST(HistoryStats, ReadsUnderTheDatabasesLockAndNeverWrites) {
  HistoryFolder folder;
  // Taken before the lock is held. The transaction below changes nothing, so any difference at the
  // end would come from the query.
  const std::string bytes = folder.read("TALLIX.DB");
  // A run in the middle of its commit holds the database: the query waits.
  PosixFileSystem files;
  Database run(files, folder.pathOf("TALLIX.DB"), DatabaseAccess::kReadWrite, 0);
  // An exclusive transaction keeps other connections from reading. The query therefore has to wait
  // about half a second for the COMMIT, and must then succeed instead of reporting a locked
  // database.
  run.exec("BEGIN EXCLUSIVE");
  // The connection passes to this thread: the test must not use it again before the join. The join
  // comes before the checks, since a thread that is still joinable when it is destroyed ends the
  // whole program.
  std::thread commitLater([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    run.exec("COMMIT");
  });
  const RunResult result = runStats(folder, {"--years"});
  commitLater.join();
  EXPECT_EQ(result.status, 0) << result.errors;
  // The year is four characters wide and the calls are right-aligned in five, after one space, so
  // 2 + 6 + 4 = 12 calls stand four spaces after the year.
  EXPECT_NE(result.output.find("2026    12"), std::string::npos) << result.output;
  EXPECT_EQ(folder.read("TALLIX.DB"), bytes);
  EXPECT_FALSE(folder.exists("TALLIX.DB-journal"));
}

// Status 1 is for a history that can't be read, 2 for a command line that can't be used. The cases
// with status 2 have no TALLIX.DB and yet complain of the arguments, so these are checked before
// the file is opened.
TEST(HistoryStats, FaultsAreOneLineAndAnExitStatus) {
  struct Case {
    const char* name;
    std::string history;  ///< TALLIX.DB's bytes; none when empty
    std::vector<std::string> arguments;
    int status;
    std::string errors;
  };
  // clang-format off
  const Case cases[] = {
      {"no history yet", "", {"--days"}, 1,
       "tallix-stats: TALLIX.DB: unable to open database file: No such file or directory\n"},
      {"a file that is no database", "just text\r\n", {"--months"}, 1,
       "tallix-stats: TALLIX.DB is damaged; the next run of tallix keeps it aside and begins it "
       "anew\n"},
      {"a history named that is not there", "", {"--days", "OLD.DB"}, 1,
       "tallix-stats: OLD.DB: unable to open database file: No such file or directory\n"},
      {"two queries", "", {"--days", "--events"}, 2,
       "tallix-stats: --days and --events exclude each other; see tallix-stats --help\n"},
      {"a filter without a query", "", {"--node", "1"}, 2,
       "tallix-stats: --node, --begin and --end need --days, --months, --years, --top, --events "
       "or --html; see tallix-stats --help\n"},
      {"no such day", "", {"--days", "--begin", "2026-02-30"}, 2,
       "tallix-stats: --begin takes a day as YYYY-MM-DD, today or yesterday, not 2026-02-30; see "
       "tallix-stats --help\n"},
      {"an end before the begin", "", {"--days", "--begin", "2026-12-02", "--end", "2026-12-01"},
       2, "tallix-stats: --end is before --begin; see tallix-stats --help\n"},
      {"no such node", "", {"--days", "--node", "256"}, 2,
       "tallix-stats: --node takes a number from 1 to 255, not 256; see tallix-stats --help\n"},
      {"no days", "", {"--top", "0"}, 2,
       "tallix-stats: --top takes a number from 1 to 1000000, not 0; see tallix-stats --help\n"},
  };
  // clang-format on
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    BbsFolder folder;
    folder.writeConfig("History BBS", "", "STATS.BBS", "2", "", "");
    if (!each.history.empty()) folder.write("TALLIX.DB", each.history);
    const RunResult result = runStats(folder, each.arguments);
    EXPECT_EQ(result.status, each.status);
    EXPECT_EQ(result.errors, each.errors);
    EXPECT_EQ(result.output, "");
    // A query must not create the database it fails to find, which opening it for writing could
    // do; nor, below, may it alter a file it can't read.
    EXPECT_EQ(folder.exists("TALLIX.DB"), !each.history.empty());
    if (!each.history.empty()) {
      EXPECT_EQ(folder.read("TALLIX.DB"), each.history);
    }
  }
}

// Texts in the history are anyone's who could write it: in the CSV they
// stay one field, steer no terminal and start no spreadsheet formula. The
// counts are the program's numbers, a negative one data.
TEST(HistoryStatsBounds, CsvTextIsQuotedPrintableAndNoFormula) {
  HistoryFolder folder;
  changeHistory(folder,
                "INSERT INTO events (kind, started, detail) VALUES "
                "('reset', '2026-12-23 08:00:00', '=HYPERLINK(\"http://x\",\"go\")'), "
                "('reset', '2026-12-23 08:00:01', char(27) || '[2J' || char(7) || 'a,b' || "
                "char(13) || char(10) || 'c' || char(0) || 'd'), "
                "('begun anew', '2026-12-23 08:00:02', '@SUM(1)'), "
                "('begun anew', '2026-12-23 08:00:03', '-1+2'), "
                "('begun anew', '+1 2026-12-23', 'plain');"
                "UPDATE days SET doors = -5 WHERE node = 1 AND day = '2026-11-30';");
  // Rows come by their start text, not by when they were added: the one starting with "+" was
  // inserted last and is first here, because "+" sorts before "2". A text starting with =, @, + or
  // - gets an apostrophe in front. A comma or a quote puts the field in quotes, with its own
  // quotes doubled, and each control byte, NUL among them, becomes one "?".
  const RunResult events = runStats(folder, {"--events", "--csv"});
  ASSERT_EQ(events.status, 0) << events.errors;
  EXPECT_EQ(events.output,
            "kind,started,ended,node,bytes_read,lines_read,detail\n"
            "begun anew,'+1 2026-12-23,,,,,plain\n"
            "begun anew,2026-11-30 08:00:00,,,,,\n"
            "run,2026-12-22 08:00:00,2026-12-22 08:00:01,,2000,50,scan\n"
            "replaced log,2026-12-22 08:00:01,,2,,,\n"
            "reset,2026-12-23 07:00:00,,,,,/RB\n"
            "reset,2026-12-23 08:00:00,,,,,\"'=HYPERLINK(\"\"http://x\"\",\"\"go\"\")\"\n"
            "reset,2026-12-23 08:00:01,,,,,\"?[2J?a,b??c?d\"\n"
            "begun anew,2026-12-23 08:00:02,,,,,'@SUM(1)\n"
            "begun anew,2026-12-23 08:00:03,,,,,'-1+2\n");
  // The table shows the same bytes as "?".
  const RunResult table = runStats(folder, {"--events", "--begin", "2026-12-23"});
  EXPECT_NE(table.output.find(" ?[2J?a,b??c?d\n"), std::string::npos) << table.output;
  const RunResult days = runStats(folder, {"--days", "--csv", "--end", "2026-11-30"});
  ASSERT_EQ(days.status, 0) << days.errors;
  EXPECT_NE(days.output.find("\n2026-11-30,2,"), std::string::npos) << days.output;
  // Only texts get the apostrophe. The doors count of -5 stays a plain number, and it reaches this
  // query of all nodes through the recount in changeHistory.
  EXPECT_NE(days.output.find(",-5,144,10\n"), std::string::npos) << days.output;
}

// Half a million events (made with the sqlite3 shell) come out whole and
// right in every form; tallix-stats writes them as it reads them
// (bench/stats_bounds.sh gives its peak memory).
TEST(HistoryStatsBounds, HalfAMillionEventsComeOutWholeInEveryForm) {
  constexpr std::int64_t kEvents = 500000;
  HistoryFolder folder;
  // Event i starts i minutes into 2027 and ends a second later, so start order is also id order.
  // Each gets one log entry whose bytes are the event's id, which makes the total reveal a lost or
  // doubled row. The condition on 2027 keeps the fixture's events from getting such entries.
  changeHistory(folder,
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                    std::to_string(kEvents) +
                    ") INSERT INTO events (kind, started, ended, detail) "
                    "SELECT 'run', datetime('2027-01-01', '+' || (i * 60) || ' seconds'), "
                    "datetime('2027-01-01', '+' || (i * 60 + 1) || ' seconds'), 'scan' FROM n; "
                    "INSERT INTO run_logs (event, node, bytes_read, lines_read) "
                    "SELECT id, 1, id, 1 FROM events WHERE started >= '2027';");
  // After the fixture's four events (ids 1 to 4), as a run records them.
  constexpr std::int64_t kBytesRead = (kEvents + 4) * (kEvents + 5) / 2 - 10 + 2000;
  // The generated ids run from 5 to 500004. The expected bytes above are therefore the sum of 1 to
  // 500004, less 1 + 2 + 3 + 4 = 10, plus the 2000 of the fixture's run. That is about 125
  // billion, hence the 64-bit types.
  constexpr std::size_t kAll = kEvents + 4;

  const RunResult csv = runStats(folder, {"--events", "--csv", "-o", "events.csv"});
  ASSERT_EQ(csv.status, 0) << csv.errors;
  const std::vector<std::string> rows = linesOf(folder.read("events.csv"));
  // One line more than there are events, for the header, so the fixture's events are rows 1 to 4
  // and the first generated one is row 5.
  ASSERT_EQ(rows.size(), kAll + 1);
  EXPECT_EQ(rows[1], "begun anew,2026-11-30 08:00:00,,,,,");
  EXPECT_EQ(rows[4], "reset,2026-12-23 07:00:00,,,,,/RB");
  EXPECT_EQ(rows[5], "run,2027-01-01 00:01:00,2027-01-01 00:01:01,,5,1,scan");
  EXPECT_EQ(rows.back(), "run,2027-12-14 05:20:00,2027-12-14 05:20:01,,500004,1,scan");
  std::int64_t bytesRead = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::string& row = rows[i];
    // Six commas mean seven fields. None of these texts holds a comma, so plain counting works
    // without parsing quotes. The assertion stops at the first bad row instead of reporting up to
    // half a million.
    ASSERT_EQ(std::count(row.begin(), row.end(), ','), 6) << row;
    std::size_t field = 0;
    // Four commas on is the start of the fifth field, bytes_read. It is empty for events other
    // than runs, where the next character is already a comma; otherwise stoll reads digits up to
    // that comma.
    for (int comma = 0; comma < 4; ++comma) field = row.find(',', field) + 1;
    if (row[field] != ',') bytesRead += std::stoll(row.substr(field));
  }
  EXPECT_EQ(bytesRead, kBytesRead);

  const RunResult json = runStats(folder, {"--events", "--json", "-o", "events.json"});
  ASSERT_EQ(json.status, 0) << json.errors;
  const std::string document = folder.read("events.json");
  EXPECT_TRUE(Json::accept(document));
  EXPECT_EQ(occurrences(document, "\"kind\": "), kAll);
  // One entry for each generated run and two for the fixture's run, which read the logs of both
  // nodes. Counting the key as text works because it occurs only inside a run's logs.
  EXPECT_EQ(occurrences(document, "\"bytes_read\": "), kEvents + 2);
  // The closing brackets show that the document was finished, down to the last event's log entry.
  EXPECT_TRUE(document.ends_with("\"lines_read\": 1\n        }\n      ]\n    }\n  ]\n}\n"));

  const RunResult table = runStats(folder, {"--events", "-o", "events.txt"});
  ASSERT_EQ(table.status, 0) << table.errors;
  const std::vector<std::string> lines = linesOf(folder.read("events.txt"));
  ASSERT_EQ(lines.size(), kAll + 2);
  EXPECT_EQ(
      lines[6],
      "2027-01-01 00:01:00 2027-01-01 00:01:01          run               5          1   scan");
}

// The widest range costs what the history's own days cost: it is brought
// within them before anything is summed, and shows what they show.
TEST(HistoryStatsBounds, TheWidestRangeIsTheHistorysOwn) {
  HistoryFolder folder;
  // --top is the only one of these queries that takes a value of its own, so it gets 5, more than
  // the three days there are.
  for (const char* query : {"--days", "--months", "--years", "--top"}) {
    SCOPED_TRACE(query);
    std::vector<std::string> arguments = {query};
    if (std::string(query) == "--top") arguments.emplace_back("5");
    std::vector<std::string> widest = arguments;
    widest.insert(widest.end(), {"--begin", "0001-01-01", "--end", "9999-12-31"});
    std::vector<std::string> own = arguments;
    own.insert(own.end(), {"--begin", "2026-11-30", "--end", "2026-12-22"});
    const RunResult wide = runStats(folder, widest);
    ASSERT_EQ(wide.status, 0) << wide.errors;
    // Equal outputs include the title and the usage. The title shows the history's first and last
    // day instead of the years 1 and 9999, and a share taken over the range asked for would be
    // close to zero.
    EXPECT_EQ(wide.output, runStats(folder, own).output);
    EXPECT_NE(wide.output.find("all nodes, from 2026-11-30, to 2026-12-22\n"), std::string::npos)
        << wide.output;
  }
  // A range past the history holds nothing, and costs one day.
  const RunResult after = runStats(folder, {"--years", "--begin", "3000-01-01"});
  EXPECT_EQ(after.output,
            "History by year, all nodes, from 3000-01-01\n"
            "Year Calls New users Messages Uploads Downloads Doors Minutes Usage\n"
            "No activity in the history here.\n");
}

// Counts near the largest integer (a damaged or crafted history) saturate
// in the sums, and a note says so, instead of failing the query.
TEST(HistoryStatsBounds, SumsPastTheLargestCountSaturateAndSaySo) {
  // Node 1's minutes are set to the largest 64-bit integer, so adding node 2's 720 for the same
  // day must saturate. Its 14400 bps calls are set 807 below that, so the few calls added to them
  // still fit.
  HistoryFolder folder;
  changeHistory(folder,
                "UPDATE days SET minutes_logged = 9223372036854775807, calls_14400 = "
                "9223372036854775000 WHERE node = 1 AND day = '2026-12-21'");
  for (const char* query : {"--days", "--months", "--years", "--top"}) {
    SCOPED_TRACE(query);
    std::vector<std::string> arguments = {query};
    if (std::string(query) == "--top") arguments.emplace_back("1");
    arguments.emplace_back("--csv");
    const RunResult result = runStats(folder, arguments);
    EXPECT_EQ(result.status, 0);
    // The note goes to the error stream and the status stays 0, so the CSV itself holds nothing
    // but data.
    EXPECT_EQ(result.errors,
              "tallix-stats: a sum passed 9223372036854775807 and is shown as that\n");
    EXPECT_NE(result.output.find(",9223372036854775807,"), std::string::npos) << result.output;
  }
  // Below the largest count the sums are exact.
  const RunResult node = runStats(folder, {"--days", "--node", "1", "--begin", "2026-12-21"});
  // Node 1 has one day from here on, and its stored minutes already equal the largest count. That
  // alone brings the note, with nothing of node 2 added.
  EXPECT_EQ(node.errors, "tallix-stats: a sum passed 9223372036854775807 and is shown as that\n");
  const RunResult other = runStats(folder, {"--days", "--node", "2", "--csv"});
  EXPECT_EQ(other.errors, "");
  // Node 2's own days were not changed, so its query gives the exact 2 calls and no note.
  EXPECT_NE(other.output.find("\n2026-12-21,2,"), std::string::npos);
}

// SQLite's text of a damaged history is no help to a sysop: the history is
// the next run's to keep aside, and tallix-stats says so.
TEST(HistoryStatsBounds, ADamagedHistoryIsSaidToBeKeptAsideByTheNextRun) {
  std::string garbage;
  // A fixed formula, so each run gets the same bytes. The first is 13 and not the "S" that an
  // SQLite file starts with, so the file is refused as no database at all.
  for (int i = 0; i < 8192; ++i) garbage += static_cast<char>((i * 7919 + 13) % 251);
  HistoryFolder whole;
  std::string zeroed = whole.read("TALLIX.DB");
  ASSERT_GT(zeroed.size(), 4096u);
  // The first 4096 bytes stay, with SQLite's header among them, so this file still looks like a
  // database and the damage shows only when its other pages are read. The size check above keeps
  // the fill within the text.
  std::fill(zeroed.begin() + 4096, zeroed.end(), '\0');
  const std::string damaged =
      "tallix-stats: TALLIX.DB is damaged; the next run of tallix keeps it aside and begins it "
      "anew\n";
  struct Case {
    const char* name;
    // A reference, so the cases share the two long texts, which are declared earlier and outlive
    // them.
    const std::string& history;
    std::vector<std::string> arguments;
    std::string errors;
  };
  // Both kinds of damage must give the same message for TALLIX.DB, whatever the query or form. A
  // history named on the command line isn't the one the next run replaces, so its message gives
  // SQLite's reason and promises nothing.
  const Case cases[] = {
      {"garbage, its days", garbage, {"--days"}, damaged},
      {"garbage, its events", garbage, {"--events", "--json"}, damaged},
      {"zeroed pages, its days", zeroed, {"--months", "--csv"}, damaged},
      {"zeroed pages, its events", zeroed, {"--events"}, damaged},
      {"zeroed pages, its chart", zeroed, {"--png", "days.png", "--days"}, damaged},
      {"a history named on the command line",
       garbage,
       {"--days", "OLD.DB"},
       "tallix-stats: OLD.DB is damaged: file is not a database\n"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    BbsFolder folder;
    folder.writeConfig("History BBS", "", "STATS.BBS", "2", "", "");
    folder.write("TALLIX.DB", each.history);
    folder.write("OLD.DB", each.history);
    const RunResult result = runStats(folder, each.arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, each.errors);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(folder.read("TALLIX.DB"), each.history);
    // The chart query must not leave a picture behind, not even an empty one, when its history
    // can't be read.
    EXPECT_FALSE(folder.exists("days.png"));
  }
}

}  // namespace
