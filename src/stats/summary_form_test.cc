/*
 * Checks the summary by comparing whole texts, so a change in wording, spacing or line order shows
 * up as a failure. One fixture supplies a busy day, which the cases trim or alter to reach the
 * other branches; a second test feeds control characters through the heading and an event.
 */
#include "stats/summary_form.h"

#include <gtest/gtest.h>

namespace {

// Its numbers are chosen to be worked out by hand: speed slots of 3 and 6 make 9 calls, which is
// 4.5 above the average of 4.5. The two runs lie on either side of a replaced log, so the expected
// text also shows runs gathered on one line ahead of the other events.
DaySummary busyDay() {
  DaySummary summary;
  summary.bbsName = "Caf\x82 BBS";  // code page 437: an e with an acute accent
  summary.day = *dayOfIsoText("2026-12-22");
  summary.counts.speed[2] = 3;
  summary.counts.speed[11] = 6;
  summary.counts.hour[21] = 5;
  summary.counts.hour[9] = 5;  // the earlier of two hours alike is the busiest
  summary.counts.hour[23] = 2;
  summary.counts.newUsers = 1;
  summary.counts.messages = 4;
  summary.counts.uploads = 2;
  summary.counts.downloads = 7;
  summary.counts.doors = 3;
  summary.counts.minutesLogged = 95;
  summary.averageCalls = 4.5;
  summary.averageDays = 30;
  summary.events = {
      {EventKind::kRun, "2026-12-22 00:15:02", "2026-12-22 00:15:03", "scan", {}, {{1, 90, 3}}},
      {EventKind::kReplacedLog, "2026-12-22 08:00:00", "", "", 2, {}},
      {EventKind::kRun,
       "2026-12-22 23:45:01",
       "2026-12-22 23:45:01",
       "scan",
       {},
       {{1, 10, 1}, {2, 300, 9}}},
      {EventKind::kReset, "2026-12-22 23:59:00", "", "/RB", {}, {}},
  };
  return summary;
}

TEST(SummaryForm, EachLineOfTheDay) {
  struct Case {
    const char* what;
    DaySummary summary;
    const char* text;
  };
  // With no board name, average or events set, this case reaches the "Node 3" heading, the missing
  // comparison and both "none" lines.
  DaySummary quiet;
  quiet.day = *dayOfIsoText("2027-01-01");
  quiet.node = 3;
  // An average above the day's 9 calls gives a negative difference, 9 - 12 = -3.0. Cutting the
  // events to the first run brings out the "(at ...)" wording for a single run.
  DaySummary short_history = busyDay();
  short_history.averageDays = 2;
  short_history.averageCalls = 12;
  short_history.events.resize(1);
  DaySummary withErrors = busyDay();
  withErrors.events.resize(1);
  // Two reports in one event, each ended by a newline, must give exactly two "Error" lines, both
  // with the time at which the run started.
  withErrors.events[0].reported =
      "tallix: cannot open ACTIVITY.2 in /bbs: Permission denied (error 70, step 55)\n"
      "tallix: cannot read ACTIVITY.3 in /bbs: Input/output error (error 57, step 65)\n";
  const Case cases[] = {
      {"a day whose run reported errors", withErrors,
       "Caf\xC3\xA9 BBS: Tuesday 2026-12-22\n"
       "Calls         9 (30-day average 4.5, +4.5)\n"
       "New users     1\n"
       "Messages      4\n"
       "Uploads       2\n"
       "Downloads     7\n"
       "Doors         3\n"
       "Minutes       95\n"
       "Busiest hour  09:00 to 10:00, activity 5\n"
       "Runs          1, 3 log lines read (at 00:15:02)\n"
       "Error         00:15:02 tallix: cannot open ACTIVITY.2 in /bbs: Permission denied (error "
       "70, step 55)\n"
       "Error         00:15:02 tallix: cannot read ACTIVITY.3 in /bbs: Input/output error (error "
       "57, step 65)\n"},
      {"a busy day", busyDay(),
       "Caf\xC3\xA9 BBS: Tuesday 2026-12-22\n"
       "Calls         9 (30-day average 4.5, +4.5)\n"
       "New users     1\n"
       "Messages      4\n"
       "Uploads       2\n"
       "Downloads     7\n"
       "Doors         3\n"
       "Minutes       95\n"
       "Busiest hour  09:00 to 10:00, activity 5\n"
       "Runs          2, 13 log lines read (00:15:02 to 23:45:01)\n"
       "Event         08:00:00 log found replaced, node 2\n"
       "Event         23:59:00 statistics reset (/RB)\n"},
      {"a quiet day of one node in a history that begins with it", quiet,
       "Node 3: Friday 2027-01-01\n"
       "Calls         0 (no days before to compare)\n"
       "New users     0\n"
       "Messages      0\n"
       "Uploads       0\n"
       "Downloads     0\n"
       "Doors         0\n"
       "Minutes       0\n"
       "Busiest hour  none\n"
       "Runs          none\n"},
      {"a history of two days before", short_history,
       "Caf\xC3\xA9 BBS: Tuesday 2026-12-22\n"
       "Calls         9 (2-day average 12.0, -3.0)\n"
       "New users     1\n"
       "Messages      4\n"
       "Uploads       2\n"
       "Downloads     7\n"
       "Doors         3\n"
       "Minutes       95\n"
       "Busiest hour  09:00 to 10:00, activity 5\n"
       "Runs          1, 3 log lines read (at 00:15:02)\n"},
  };
  for (const Case& c : cases) {
    // Names the case in a failure's message, since all cases share one expectation.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(summaryText(c.summary), c.text);
  }
}

// Control characters go in by three ways: the board's name, an event's time and its detail. Each
// must come out as "?", with the printable characters around it unchanged.
TEST(SummaryForm, TheHistorysTextsCannotControlTheTerminal) {
  DaySummary summary = busyDay();
  summary.bbsName = "Bad\x1B[2J";
  // This moment is 18 characters long, not 19, so it is shown whole, date included, and still has
  // its control character replaced.
  summary.events = {{EventKind::kReset, "2026-12-22 \x07:00:00", "", "/R\x1B", {}, {}}};
  const std::string text = summaryText(summary);
  EXPECT_EQ(text.find('\x1B'), std::string::npos);
  EXPECT_EQ(text.find('\x07'), std::string::npos);
  EXPECT_NE(text.find("Bad?[2J: Tuesday"), std::string::npos);
  EXPECT_NE(text.find("statistics reset (/R?)"), std::string::npos);
}

}  // namespace
