// tallix-stats' queries of the history: a small TALLIX.DB made through the
// history's own store in a temporary BBS folder, each query in each form,
// the filters, and the faults a sysop can meet. tallix-stats only reads it.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

#include "history/history_store.h"
#include "support/e2e.h"

namespace {

using Json = nlohmann::json;

constexpr const char* kClock = "2026-12-23 09:00:00";

Day day(const char* iso) { return *dayOfIsoText(iso); }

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
  HistoryFolder() {
    writeConfig("History BBS", "", "STATS.BBS", "2", "", "");
    PosixFileSystem files;
    HistoryStore store = openHistory(pathOf("TALLIX.DB"), files, "2026-11-30 08:00:00").store;
    store.begin();
    store.addToDay(1, day("2026-11-30"), counts(2, 0, 144));
    store.addToDay(1, day("2026-12-21"), counts(3, 1, 720));
    store.addToDay(2, day("2026-12-21"), counts(0, 2, 720));
    store.addToDay(2, day("2026-12-22"), counts(4, 0, 60));
    store.addEvent({EventKind::kRun,
                    "2026-12-22 08:00:00",
                    "2026-12-22 08:00:01",
                    "scan",
                    {},
                    {{1, 1200, 30}, {2, 800, 20}}});
    store.addEvent({EventKind::kReplacedLog, "2026-12-22 08:00:01", "", "", 2, {}});
    store.addEvent({EventKind::kReset, "2026-12-23 07:00:00", "", "/RB", {}, {}});
    store.commit();
  }
};

RunResult runStats(const BbsFolder& folder, const std::vector<std::string>& arguments) {
  return runProgram(TALLIX_STATS_BINARY, folder, kClock, arguments);
}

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
       "      Date Calls New users Messages Uploads Downloads Doors Minutes  Usage %\n"
       "2026-11-30     2         0        2       0         0     1     144       10\n"
       "2026-12-21     6         0        3       0         0     2    1440      100\n"
       "2026-12-22     4         0        4       0         0     1      60 4.166667\n"},
      {{"--months", "--node", "2"},
       "History by month, node 2\n"
       "  Month Calls New users Messages Uploads Downloads Doors Minutes  Usage %\n"
       "2026-12     6         0        4       0         0     2     780 1.747312\n"},
      {{"--years", "--begin", "2026-12-01", "--end", "2026-12-21"},
       "History by year, all nodes, from 2026-12-01, to 2026-12-21\n"
       "Year Calls New users Messages Uploads Downloads Doors Minutes  Usage %\n"
       "2026     6         0        3       0         0     2    1440 4.761905\n"},
      {{"--top", "2"},
       "The 2 busiest days, all nodes\n"
       "      Date Calls New users Messages Uploads Downloads Doors Minutes  Usage %\n"
       "2026-12-21     6         0        3       0         0     2    1440      100\n"
       "2026-12-22     4         0        4       0         0     1      60 4.166667\n"},
      {{"--days", "--begin", "2027-01-01"},
       "History by day, all nodes, from 2027-01-01\n"
       "Date Calls New users Messages Uploads Downloads Doors Minutes Usage %\n"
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

TEST(HistoryStats, CsvOfPeriodsAndEvents) {
  HistoryFolder folder;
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
  const std::string bytes = folder.read("TALLIX.DB");
  // A run in the middle of its commit holds the database: the query waits.
  PosixFileSystem files;
  Database run(files, folder.pathOf("TALLIX.DB"), DatabaseAccess::kReadWrite, 0);
  run.exec("BEGIN EXCLUSIVE");
  std::thread commitLater([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    run.exec("COMMIT");
  });
  const RunResult result = runStats(folder, {"--years"});
  commitLater.join();
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_NE(result.output.find("2026    12"), std::string::npos) << result.output;
  EXPECT_EQ(folder.read("TALLIX.DB"), bytes);
  EXPECT_FALSE(folder.exists("TALLIX.DB-journal"));
}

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
       "tallix-stats: --begin takes a day as YYYY-MM-DD, not 2026-02-30; see tallix-stats "
       "--help\n"},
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
    EXPECT_EQ(folder.exists("TALLIX.DB"), !each.history.empty());
    if (!each.history.empty()) {
      EXPECT_EQ(folder.read("TALLIX.DB"), each.history);
    }
  }
}

}  // namespace
