// tallix-stats' web page as the sysop's dashboard and its daily summary for
// the mail: the headline figures and the busiest days against the history's
// own queries on a crafted history, a node's page, each title once, the page
// of a board that has no history yet, and the summary of the demo's days and
// of a generated month.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "history/history_store.h"
#include "history/open_history.h"
#include "support/demo_folder.h"
#include "support/e2e.h"
#include "support/log_generator.h"

namespace {

using Json = nlohmann::json;
using namespace std::chrono;

/// The page is made an hour after the demo's runs, on the same day.
constexpr const char* kPageClock = "2026-12-23 10:00:00";

RunResult runStats(const BbsFolder& folder, const std::vector<std::string>& arguments,
                   const char* clock = kPageClock) {
  return runProgram(TALLIX_STATS_BINARY, folder, clock, arguments);
}

Day dayOf(const std::string& iso) { return *dayOfIsoText(iso); }

Day plusDays(Day day, int count) { return Day{sys_days(day) + days(count)}; }

/// The demo board with many more days in its history: calls on both nodes
/// from October to the page's day, some days without any, so that every
/// headline figure and its period before count different days.
class CraftedBoard : public DemoFolder {
 public:
  CraftedBoard() {
    PosixFileSystem files;
    HistoryStore store = openHistory(pathOf("TALLIX.DB"), files, "2026-12-23 09:30:00").store;
    store.begin();
    Lcg random(27);
    for (Day at = dayOf("2026-10-01"); sys_days(at) <= sys_days(dayOf("2026-12-23"));
         at = plusDays(at, 1)) {
      for (int node = 1; node <= 2; ++node) {
        if (random.below(5) == 0) continue;
        DayCounts counts;
        counts.speed[random.below(12)] = random.below(40);
        counts.speed[random.below(12)] += random.below(9);
        counts.messages = random.below(30);
        counts.minutesLogged = random.below(900);
        store.addToDay(node, at, counts);
      }
    }
    store.commit();
  }
};

/// The calls of each day, as tallix-stats' own query of the days gives them.
std::map<std::string, std::int64_t> callsByDay(const BbsFolder& folder,
                                               std::vector<std::string> arguments = {}) {
  arguments.insert(arguments.begin(), {"--days", "--json"});
  const RunResult run = runStats(folder, arguments);
  EXPECT_EQ(run.status, 0) << run.errors;
  std::map<std::string, std::int64_t> calls;
  const Json rows = Json::parse(run.output)["rows"];
  for (const Json& row : rows) calls[row["date"]] = row["calls"];
  return calls;
}

std::int64_t callsBetween(const std::map<std::string, std::int64_t>& calls, const char* first,
                          const char* last) {
  std::int64_t sum = 0;
  for (auto at = calls.lower_bound(first); at != calls.end() && at->first <= last; ++at) {
    sum += at->second;
  }
  return sum;
}

/// The text between `open` and the next "<" after it, from `at` on; `at`
/// moves past it, to npos when there is none.
std::string textAfter(const std::string& page, const std::string& open, std::size_t& at) {
  at = page.find(open, at);
  if (at == std::string::npos) return {};
  at += open.size();
  const std::size_t end = page.find('<', at);
  std::string text = page.substr(at, end - at);
  at = end;
  return text;
}

/// Each headline card of the page: its label, its figure and its change.
std::vector<std::vector<std::string>> headlineCards(const std::string& page) {
  std::vector<std::vector<std::string>> cards;
  for (std::size_t at = 0;;) {
    std::string what = textAfter(page, "<span class=\"what\">", at);
    if (at == std::string::npos) break;
    std::string figure = textAfter(page, "<span class=\"figure\">", at);
    std::string change = textAfter(page, "<span class=\"change\">", at);
    cards.push_back({what, figure, change});
    if (at == std::string::npos) break;
  }
  return cards;
}

std::string calls(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " call" : " calls");
}

std::string change(std::int64_t now, std::int64_t before) {
  return (now > before ? "+" : "") + std::to_string(now - before);
}

TEST(Dashboard, EachHeadlineFigureIsTheHistorysOwn) {
  CraftedBoard board;
  for (const std::optional<int> node : {std::optional<int>(), std::optional<int>(2)}) {
    SCOPED_TRACE(node ? "node 2" : "the board");
    std::vector<std::string> arguments = {"--html"};
    std::vector<std::string> filter;
    if (node) filter = {"--node", std::to_string(*node)};
    arguments.insert(arguments.end(), filter.begin(), filter.end());
    const RunResult page = runStats(board, arguments);
    ASSERT_EQ(page.status, 0) << page.errors;
    const std::map<std::string, std::int64_t> days = callsByDay(board, filter);
    auto between = [&](const char* first, const char* last) {
      return callsBetween(days, first, last);
    };
    std::vector<std::string> top = {"--top", "1", "--json"};
    top.insert(top.end(), filter.begin(), filter.end());
    const Json best = Json::parse(runStats(board, top).output)["rows"][0];

    const std::int64_t today = between("2026-12-23", "2026-12-23");
    const std::int64_t yesterday = between("2026-12-22", "2026-12-22");
    const std::int64_t dayBefore = between("2026-12-21", "2026-12-21");
    const std::int64_t week = between("2026-12-17", "2026-12-23");
    const std::int64_t weekBefore = between("2026-12-10", "2026-12-16");
    const std::int64_t month = between("2026-12-01", "2026-12-23");
    const std::int64_t monthBefore = between("2026-11-01", "2026-11-23");
    const std::vector<std::vector<std::string>> expected = {
        {"Today", calls(today), change(today, yesterday) + " against yesterday"},
        {"Yesterday", calls(yesterday), change(yesterday, dayBefore) + " against the day before"},
        {"Last 7 days", calls(week), change(week, weekBefore) + " against the 7 days before"},
        {"This month", calls(month),
         change(month, monthBefore) + " against 2026-11-01 to 2026-11-23"},
        {"Best day", calls(best["calls"]), "on " + best["date"].get<std::string>()},
    };
    EXPECT_EQ(headlineCards(page.output), expected);
    // Figures that tell the periods apart: a card that summed the wrong days
    // would not pass by chance.
    EXPECT_NE(week, month);
    EXPECT_NE(weekBefore, monthBefore);
  }
}

TEST(Dashboard, TheBusiestDaysAreTheHistorysTopTen) {
  CraftedBoard board;
  const RunResult page = runStats(board, {"--html"});
  ASSERT_EQ(page.status, 0) << page.errors;
  const RunResult top = runStats(board, {"--top", "10", "--json"});
  ASSERT_EQ(top.status, 0) << top.errors;
  const std::size_t table = page.output.find("<table class=\"busiest\">");
  ASSERT_NE(table, std::string::npos);
  const std::string rows = page.output.substr(table, page.output.find("</table>", table) - table);
  std::string expected;
  const Json days = Json::parse(top.output)["rows"];
  ASSERT_EQ(days.size(), 10u);
  for (const Json& row : days) {
    expected += "<tr><td>" + row["date"].get<std::string>() + "</td><td>" +
                std::to_string(row["calls"].get<std::int64_t>()) + "</td><td>" +
                std::to_string(row["messages"].get<std::int64_t>()) + "</td><td>" +
                std::to_string(row["minutes_logged"].get<std::int64_t>()) + "</td></tr>\n";
  }
  EXPECT_NE(rows.find(expected), std::string::npos) << rows;
}

/// The text of the page's title and of each h1 and h2, in order.
std::vector<std::string> headings(const std::string& page) {
  std::vector<std::string> found;
  std::size_t at = 0;
  found.push_back(textAfter(page, "<title>", at));
  for (const char* open : {"<h1>", "<h2>"}) {
    for (at = 0;;) {
      std::string text = textAfter(page, open, at);
      if (at == std::string::npos) break;
      found.push_back(text);
    }
  }
  return found;
}

TEST(Dashboard, ANodesPageSaysNodeNInItsTitleHeadingAndEachChart) {
  DemoFolder board;
  const RunResult page = runStats(board, {"--html", "--node", "2"});
  ASSERT_EQ(page.status, 0) << page.errors;
  const std::vector<std::string> found = headings(page.output);
  ASSERT_GE(found.size(), 9u);
  for (const std::string& heading : found) {
    // The page's own parts (the totals, the screen) are the whole board's.
    if (heading.starts_with("Totals") || heading == "The callers' screen") continue;
    EXPECT_NE(heading.find("Node 2"), std::string::npos) << heading;
  }
  EXPECT_EQ(found[0], "The Demo Board BBS statistics, Node 2");
  EXPECT_EQ(found[1], found[0]);
  for (const char* chart : {"days", "months", "hours", "weekdays", "speeds"}) {
    const std::size_t figure = page.output.find("<figure data-chart=\"" + std::string(chart));
    ASSERT_NE(figure, std::string::npos) << chart;
    const std::size_t label = page.output.find("aria-label=\"", figure);
    EXPECT_NE(page.output.substr(label, page.output.find('"', label + 12) - label).find("Node 2"),
              std::string::npos)
        << chart;
  }
  // The picture of one node's chart is titled so as well.
  const RunResult picture = runStats(board, {"--png", "days.png", "--days", "--node", "2"});
  EXPECT_EQ(picture.status, 0) << picture.errors;
}

TEST(Dashboard, EachHeadingStandsOnceAndNoListScrolls) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--html"}, std::vector<std::string>{"--html", "--node", "1"}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    DemoFolder board;
    const RunResult page = runStats(board, arguments);
    ASSERT_EQ(page.status, 0) << page.errors;
    const std::vector<std::string> found = headings(page.output);
    // The title and the h1 say the same; every other heading is its own.
    const std::set<std::string> distinct(found.begin() + 1, found.end());
    EXPECT_EQ(distinct.size(), found.size() - 1) << testing::PrintToString(found);
    for (const char* absent : {"overflow-y", "max-height", "Read position", "Log length"}) {
      EXPECT_EQ(page.output.find(absent), std::string::npos) << absent;
    }
  }
}

TEST(Dashboard, ABoardWithoutAHistoryYetGetsAPageThatSaysSo) {
  DemoFolder board;
  std::filesystem::remove(board.pathOf("TALLIX.DB"));
  const RunResult page = runStats(board, {"--html", "-o", "index.html"});
  EXPECT_EQ(page.status, 0);
  EXPECT_EQ(page.errors, "");
  const std::string html = board.read("index.html");
  for (const char* part : {"<h1>The Demo Board BBS statistics</h1>", "<h2>No history yet</h2>",
                           "<h2>The callers' screen</h2>", "TOTAL CALLS",
                           "<tr><th scope=\"row\">Calls</th><td>6</td></tr>"}) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(html.find("<svg"), std::string::npos);
  // A reader never makes the history.
  EXPECT_FALSE(board.exists("TALLIX.DB"));
}

TEST(Summary, TheDemosDaysInPlainLines) {
  DemoFolder board;
  struct Case {
    std::vector<std::string> arguments;
    std::string text;
  };
  const Case cases[] = {
      {{"--summary"},
       "The Demo Board BBS: Tuesday 2026-12-22\n"
       "Calls         2 (1-day average 4.0, -2.0)\n"
       "New users     0\n"
       "Messages      0\n"
       "Uploads       0\n"
       "Downloads     2\n"
       "Doors         1\n"
       "Minutes       72\n"
       "Busiest hour  21:00 to 22:00, activity 4\n"
       "Runs          none\n"},
      {{"--summary", "--day", "2026-12-21"},
       "The Demo Board BBS: Monday 2026-12-21\n"
       "Calls         4 (no days before to compare)\n"
       "New users     1\n"
       "Messages      2\n"
       "Uploads       1\n"
       "Downloads     1\n"
       "Doors         1\n"
       "Minutes       62\n"
       "Busiest hour  08:00 to 09:00, activity 5\n"
       "Runs          none\n"},
      {{"--summary", "--day", "today", "--node", "1"},
       "The Demo Board BBS, node 1: Wednesday 2026-12-23\n"
       "Calls         0 (2-day average 2.0, -2.0)\n"
       "New users     0\n"
       "Messages      0\n"
       "Uploads       0\n"
       "Downloads     0\n"
       "Doors         0\n"
       "Minutes       0\n"
       "Busiest hour  none\n"
       "Runs          1, 14 log lines read (at 09:00:00)\n"
       "Event         09:00:00 history begun\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const RunResult run = runStats(board, c.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, c.text);
  }
}

/// A board of two nodes with a generated December in its history: each
/// day's counts on each node, a run early every day, a reset on the 1st and
/// a log replaced on the 10th.
class GeneratedMonth : public BbsFolder {
 public:
  static constexpr const char* kClock = "2027-01-01 06:00:00";

  GeneratedMonth() {
    writeConfig("Month BBS", "", "STATS.BBS", "2", "", "");
    PosixFileSystem files;
    HistoryStore store = openHistory(pathOf("TALLIX.DB"), files, "2026-12-01 00:00:00").store;
    store.begin();
    Lcg random(1231);
    for (int date = 1; date <= 31; ++date) {
      const Day at = plusDays(dayOf("2026-12-01"), date - 1);
      for (int node = 1; node <= 2; ++node) {
        DayCounts counts;
        for (std::int64_t& speed : counts.speed) speed = random.below(4);
        for (std::int64_t& hour : counts.hour) hour = random.below(6);
        counts.newUsers = random.below(3);
        counts.messages = random.below(20);
        counts.uploads = random.below(5);
        counts.downloads = random.below(15);
        counts.doors = random.below(8);
        counts.minutesLogged = random.below(600);
        store.addToDay(node, at, counts);
        counts_[{node, date}] = counts;
      }
      char started[32];
      std::snprintf(started, sizeof started, "2026-12-%02d 00:15:00", date);
      store.addEvent({EventKind::kRun, started, started, "scan", {}, {{1, 100, date}, {2, 50, 1}}});
    }
    store.addEvent({EventKind::kReset, "2026-12-01 05:00:00", "", "/RB", {}, {}});
    store.addEvent({EventKind::kReplacedLog, "2026-12-10 12:30:00", "", "", 2, {}});
    store.commit();
  }

  /// The day's counts over `node`, or over both.
  DayCounts counts(int date, std::optional<int> node) const {
    DayCounts sum;
    if (date < 1 || date > 31) return sum;
    for (int each = 1; each <= 2; ++each) {
      if (node && *node != each) continue;
      addCounts(sum, counts_.at({each, date}));
    }
    return sum;
  }

 private:
  std::map<std::pair<int, int>, DayCounts> counts_;
};

std::string fixed(double value, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

/// What the summary says of December's `date` (32: the 1st of January), from
/// the generated counts.
std::string expectedSummary(const GeneratedMonth& month, int date, std::optional<int> node) {
  const DayCounts day = month.counts(date, node);
  std::string text = "Month BBS";
  if (node) text += ", node " + std::to_string(*node);
  // 2026-12-01 was a Tuesday.
  const char* weekdays[] = {"Tuesday",  "Wednesday", "Thursday", "Friday",
                            "Saturday", "Sunday",    "Monday"};
  text += ": " + std::string(weekdays[(date - 1) % 7]) + " " +
          isoText(plusDays(dayOf("2026-12-01"), date - 1)) + "\n";
  const int first = std::max(1, date - 30);
  const int averageDays = date - first;
  std::int64_t before = 0;
  for (int each = first; each < date; ++each) before += callsOf(month.counts(each, node));
  const std::int64_t calls = callsOf(day);
  auto line = [](std::string name, const std::string& value) {
    name.resize(14, ' ');
    return name + value + "\n";
  };
  if (averageDays == 0) {
    text += line("Calls", std::to_string(calls) + " (no days before to compare)");
  } else {
    const double average = static_cast<double>(before) / averageDays;
    text += line("Calls", std::to_string(calls) + " (" + std::to_string(averageDays) +
                              "-day average " + fixed(average, "%.1f") + ", " +
                              fixed(static_cast<double>(calls) - average, "%+.1f") + ")");
  }
  text += line("New users", std::to_string(day.newUsers));
  text += line("Messages", std::to_string(day.messages));
  text += line("Uploads", std::to_string(day.uploads));
  text += line("Downloads", std::to_string(day.downloads));
  text += line("Doors", std::to_string(day.doors));
  text += line("Minutes", std::to_string(day.minutesLogged));
  std::size_t busiest = 0;
  for (std::size_t hour = 0; hour < 24; ++hour) {
    if (day.hour[hour] > day.hour[busiest]) busiest = hour;
  }
  char hours[64];
  std::snprintf(hours, sizeof hours, "%02zu:00 to %02zu:00, activity ", busiest,
                (busiest + 1) % 24);
  text += line("Busiest hour", day.hour[busiest] == 0 ? std::string("none")
                                                      : hours + std::to_string(day.hour[busiest]));
  if (date > 31) return text + line("Runs", "none");
  const int lines = node == 2 ? 1 : node == 1 ? date : date + 1;
  text += line("Runs", "1, " + std::to_string(lines) + (lines == 1 ? " log line" : " log lines") +
                           " read (at 00:15:00)");
  // The events of no node are every node's.
  if (date == 1) {
    text += line("Event", "00:00:00 history begun");
    text += line("Event", "05:00:00 statistics reset (/RB)");
  }
  if (date == 10 && node != 1) text += line("Event", "12:30:00 log found replaced, node 2");
  return text;
}

TEST(Summary, EachDayOfAGeneratedMonth) {
  GeneratedMonth month;
  struct Case {
    std::vector<std::string> arguments;
    int date;  ///< of December; 32 for the 1st of January
    std::optional<int> node;
  };
  const Case cases[] = {
      {{"--summary"}, 31, {}},
      {{"--summary", "--day", "yesterday", "--node", "1"}, 31, 1},
      {{"--summary", "--day", "2026-12-01"}, 1, {}},
      {{"--summary", "--day", "2026-12-01", "--node", "2"}, 1, 2},
      {{"--summary", "--day", "2026-12-10"}, 10, {}},
      {{"--summary", "--day", "2026-12-10", "--node", "1"}, 10, 1},
      {{"--summary", "--day", "2026-12-10", "--node", "2"}, 10, 2},
      {{"--summary", "--day", "2026-12-15"}, 15, {}},
      {{"--summary", "--day", "today"}, 32, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const RunResult run = runStats(month, c.arguments, GeneratedMonth::kClock);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, expectedSummary(month, c.date, c.node));
  }
  // Fit for cron's mail: a dozen short lines at most.
  const RunResult run =
      runStats(month, {"--summary", "--day", "2026-12-01"}, GeneratedMonth::kClock);
  EXPECT_LE(std::count(run.output.begin(), run.output.end(), '\n'), 13);
}

}  // namespace

namespace {

// A run's error reports are kept with its event, and the day's summary shows
// each as its line on standard error said it.
TEST(Summary, ARunsErrorReportsAreInTheDaysMail) {
  BbsFolder board;
  board.writeConfig("Error BBS", "", "STATS.BBS", "2", "", "");
  runTallix(board, "2026-12-21 07:00:00");
  board.write("ACTIVITY.1", "09:00 Ann connected at 2400 bps on Mon, 12-21-26\r\n");
  // Something that is no log stands where node 2's should be.
  board.makeDirectory("ACTIVITY.2");
  const RunResult run = runTallix(board, "2026-12-21 10:00:00");
  ASSERT_FALSE(run.errors.empty());
  const RunResult summary = runStats(board, {"--summary", "--day", "today"}, "2026-12-21 18:00:00");
  EXPECT_EQ(summary.status, 0) << summary.errors;
  EXPECT_NE(
      summary.output.find("Error         10:00:00 " + run.errors.substr(0, run.errors.size() - 1)),
      std::string::npos)
      << summary.output;
}

}  // namespace
