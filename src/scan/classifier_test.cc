/*
 * Runs tables of log lines through `classifyLine`, the model and, where the line allows it, the
 * block classifier, which must all agree. Most tables go through `expectAdds`, which adds what a
 * case lists to stored totals and to new tallies and compares both, so a count the case leaves out
 * fails it too. The tests of minute overflow and of the start of the date range need other stored
 * totals, so they set up their own and call `classifyLine` and the model directly. `startDateOf`
 * works on text alone and has its own table.
 */
#include "scan/classifier.h"

#include <cfloat>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scan/block_classifier.h"
#include "support/classifier_model.h"
#include "support/totals_equality.h"

namespace {

Config configWithOptions(const std::string& options) {
  Config config;
  config.options = options;
  return config;
}

const std::string kMonday = "Mon, 01-02-95";

/// Totals that already hold stored counts, so that a test sees additions.
RunTotals storedTotals() {
  RunTotals totals;
  // The arrays start from different values, so a count that is stored instead of added shows: a
  // speed class must go from 3 to 4, not to 1.
  totals.speed.fill(3);
  totals.weekday.fill(5);
  totals.hour.fill(7);
  totals.minutesLogged = 100;
  totals.doors = totals.newUsers = totals.uploads = totals.downloads = totals.messages = 2;
  // This start is a date already, so no connect line replaces it. That is why `expectAdds` expects
  // false from each call.
  totals.fromDate = "Sun, 01-01-95";
  totals.toDate = "Sun, 01-01-95";
  return totals;
}

/// What one line adds: speed classes 1 to 12, weekdays 1 (Sunday) to 7 and
/// hours 0 to 23, each listed once per count it adds.
struct Counts {
  std::vector<int> speedClasses = {};
  std::vector<int> weekdays = {};
  std::vector<int> hours = {};
  float minutes = 0;
  int doors = 0, newUsers = 0, uploads = 0, downloads = 0, messages = 0;
  /// The date field the line leaves in `toDate`; empty: `toDate` unchanged.
  std::string toDate = {};
};

struct LineCase {
  std::string line;
  Counts adds;
  std::string options = "";
};

/// The case through `classifyLine`, through the block classifier (the line as
/// a block of its own, when it holds no CR to end it early) and through the
/// model: each must add what the case says.
void expectAdds(const LineCase& c) {
  SCOPED_TRACE(testing::PrintToString(c.line) + " options " + c.options);
  RunTotals expected = storedTotals();
  NodeTallies expectedTallies;
  for (int speedClass : c.adds.speedClasses) {
    // Classes count from 1 and the array from 0: class 4 raises `speed[3]`, in the totals and the
    // tallies alike. Weekdays are shifted the same way, hours are not.
    expected.speed[speedClass - 1] += 1;
    expectedTallies.speed[speedClass - 1] += 1;
  }
  for (int day : c.adds.weekdays) {
    expected.weekday[day - 1] += 1;
    expectedTallies.weekday[day - 1] += 1;
  }
  for (int hour : c.adds.hours) {
    expected.hour[hour] += 1;
    expectedTallies.hour[hour] += 1;
  }
  expected.minutesLogged += c.adds.minutes;
  expected.doors += c.adds.doors;
  expected.newUsers += c.adds.newUsers;
  expected.uploads += c.adds.uploads;
  expected.downloads += c.adds.downloads;
  expected.messages += c.adds.messages;
  // Since empty means unchanged, a line that empties the end date can't be a case here; the date
  // range test below holds one.
  if (!c.adds.toDate.empty()) expected.toDate = c.adds.toDate;

  const LocalLogonClasses logons = localLogonClassesOf(configWithOptions(c.options));
  {
    RunTotals totals = storedTotals();
    NodeTallies tallies;
    EXPECT_FALSE(classifyLine(c.line, logons, totals, tallies));
    EXPECT_EQ(totals, expected);
    EXPECT_EQ(tallies, expectedTallies);
  }
  if (c.line.find('\r') == std::string::npos) {
    SCOPED_TRACE("as a block");
    RunTotals totals = storedTotals();
    NodeTallies tallies;
    // The added CR LF ends the line, so even the empty case is one whole line and must give
    // `lines` 1.
    const ClassifiedLines done = classifyLines(c.line + "\r\n", logons, totals, tallies);
    EXPECT_EQ(done.lines, 1u);
    EXPECT_FALSE(done.beganDateRange);
    EXPECT_EQ(totals, expected);
    EXPECT_EQ(tallies, expectedTallies);
  }
  {
    SCOPED_TRACE("the model");
    RunTotals totals = storedTotals();
    NodeTallies tallies;
    // The model takes the option text itself, so this also checks how `localLogonClassesOf` read
    // it.
    EXPECT_FALSE(modelClassifyLine(c.line, c.options, totals, tallies));
    EXPECT_EQ(totals, expected);
    EXPECT_EQ(tallies, expectedTallies);
  }
}

TEST(ClassifyLine, TypicalLogLines) {
  // In "14:30 Signed off" the word begins at column 7 and keeps the hour from counting, while the
  // minutes behind "Time Logged: " still count. The local logon holds "Mon, " but no "bps on ", so
  // it adds no weekday and leaves `toDate` alone.
  const LineCase cases[] = {
      {"14:05:10 Mark Smith connected at 14400 bps on Mon, 01-02-95",
       {.speedClasses = {4}, .weekdays = {2}, .hours = {14}, .toDate = kMonday}},
      {"14:05:12 Mark Smith on locally, Mon, 01-02-95", {.speedClasses = {4}, .hours = {14}}, "1"},
      {"14:20:03 * DOOR LORD opened", {.hours = {14}, .doors = 1}},
      {"14:25:00 FILE.ZIP UPLOADED in 120 seconds", {.hours = {14}, .uploads = 1}},
      {"14:26:00 GAME.ZIP downloaded from area 3", {.hours = {14}, .downloads = 1}},
      {"14:27:00 message left for Sysop", {.hours = {14}, .messages = 1}},
      {"14:28:00 * New user added: Jane Doe", {.hours = {14}, .newUsers = 1}},
      // With seconds in the time stamp, column 7 holds them: no word excludes.
      {"14:30:00 Signed off. Time Logged: 25 with 3 calls today", {.hours = {14}, .minutes = 25}},
      {"14:31:00 Off line", {.hours = {14}}},
      {"14:30 Signed off. Time Logged: 25 with 3 calls today", {.minutes = 25}},
      {"14:31 Off line", {}},
      {"03:00 EVENT nightly maintenance", {}},
      {"", {}},
      {std::string("\xff\x1b[2J\0\0*\r\n\t", 10), {}},
  };
  for (const LineCase& c : cases) expectAdds(c);
}

// Speeds are matched as listed texts, not as ranges: 38400, 57600 and 115200 share class 12 with
// 33600, yet 56000 and 64000, which lie among them, count in none. The text begins at "at ", so
// "xat 9600 bps on" still counts.
TEST(ClassifyLine, ConnectLinesCountInTheClassOfTheirSpeed) {
  // Connect lines as the host writes them, and the class 1 to 12 each one
  // counts in; 0: a speed or a form that counts in none.
  const struct {
    std::string line;
    int speedClass;
  } lines[] = {
      {"14:05 Ann connected at 300 bps on Mon, 01-02-95", 1},
      {"14:05 Bob connected at 1200 bps on Mon, 01-02-95", 1},
      {"14:05 Cy connected at 2400 bps on Mon, 01-02-95", 2},
      {"14:05 X connected at 4800 bps on Mon, 01-02-95", 2},
      {"14:05 Dee connected at 7200 bps on Mon, 01-02-95", 3},
      {"14:05 Ed connected at 9600 bps on Mon, 01-02-95", 3},
      {"14:05 Flo connected at 12000 bps on Mon, 01-02-95", 4},
      {"14:05 Gus connected at 14400 bps on Mon, 01-02-95", 4},
      {"14:05 Hal connected at 16800 bps on Mon, 01-02-95", 5},
      {"14:05 Ida connected at 19200 bps on Mon, 01-02-95", 6},
      {"14:05 Jo connected at 21600 bps on Mon, 01-02-95", 7},
      {"14:05 Kim connected at 24000 bps on Mon, 01-02-95", 8},
      {"14:05 Lou connected at 26400 bps on Mon, 01-02-95", 9},
      {"14:05 Max connected at 28800 bps on Mon, 01-02-95", 10},
      {"14:05 Ned connected at 31200 bps on Mon, 01-02-95", 11},
      {"14:05 Oz connected at 33600 bps on Mon, 01-02-95", 12},
      {"14:05 Pat connected at 38400 bps on Mon, 01-02-95", 12},
      {"14:05 Quin connected at 57600 bps on Mon, 01-02-95", 12},
      {"14:05 Rae connected at 115200 bps on Mon, 01-02-95", 12},
      {"14:05 Sam connected at 64000 bps on Mon, 01-02-95", 0},
      {"14:05 Tom connected at 56000 bps on Mon, 01-02-95", 0},
      {"14:05 Uma connected at 110 bps on Mon, 01-02-95", 0},
      {"14:05 Val connected at 230400 bps on Mon, 01-02-95", 0},
      {"14:05 Wes connected 2400 bps on Mon, 01-02-95", 0},
      {"14:05 Xi connected at 2400 baud on Mon, 01-02-95", 0},
      // The digits are the whole of the entry: no leading zero, no more
      // digits, and a byte of the upper half is no digit, whatever its low
      // seven bits.
      {"14:05 Yul connected at 09600 bps on Mon, 01-02-95", 0},
      {"14:05 Zed connected at 1115200 bps on Mon, 01-02-95", 0},
      {"14:05 Abe connected at 12345678 bps on Mon, 01-02-95", 0},
      {"14:05 Bea connected at \xb9"
       "600 bps on Mon, 01-02-95",
       0},
      {"14:05 Cal connected at\xa0"
       "9600 bps on Mon, 01-02-95",
       0},
      {"14:05 Dot connected xat 9600 bps on Mon, 01-02-95", 3},
  };
  for (const auto& l : lines) {
    // The weekday, hour and end date don't depend on a known speed: "at 110 bps on Mon, 01-02-95"
    // adds these three and no class.
    Counts adds{.weekdays = {2}, .hours = {14}, .toDate = kMonday};
    // 0 stays out of the list, since `expectAdds` would turn it into `speed[-1]`.
    if (l.speedClass > 0) adds.speedClasses = {l.speedClass};
    // Without "bps on" the line is no connect line: no weekday and no date.
    if (l.line.find("bps on") == std::string::npos) adds = {.hours = {14}};
    expectAdds({l.line, adds});
  }
}

// The date field is up to 13 characters behind the first "bps on ". In "at 300 bps on x at 1200
// bps on" that is "x at 1200 bps", and both speeds count in class 1. With two dated connect texts
// both weekdays count, but the end date comes from the first.
TEST(ClassifyLine, ConnectTextsMatchExactlyAndCountOncePerText) {
  const LineCase cases[] = {
      // Two texts of one class add twice; one text repeated adds once.
      {"at 300 bps on x at 1200 bps on", {.speedClasses = {1, 1}, .toDate = "x at 1200 bps"}},
      {"at 9600 bps on x at 9600 bps on", {.speedClasses = {3}, .toDate = "x at 9600 bps"}},
      {"at 2400 bps on Tue, 01-03-95 at 28800 bps on Fri, 01-06-95",
       {.speedClasses = {2, 10}, .weekdays = {3, 6}, .toDate = "Tue, 01-03-95"}},
      // The connect text needs no blank after "on"; the date field does.
      {"at 2400 bps onward", {.speedClasses = {2}}},
      {"at 14400 bps on", {.speedClasses = {4}}},
      {"cat 9600 bps on", {.speedClasses = {3}}},
      {"at 0300 bps on", {}},
      {"at  300 bps on", {}},
      {"at 1115200 bps on", {}},
      {"at 300bps on", {}},
      {"AT 300 BPS ON", {}},
      {"at 9600 bps On Mon, 01-02-95", {}},
      {"at 2400 bps", {}},
      {"bps on", {}},
  };
  for (const LineCase& c : cases) expectAdds(c);
}

// The weekday and the end date are taken separately: "bps on Wed," lacks the blank and counts no
// weekday, yet sets `toDate` to "Wed,". In the last case Monday stands twice and counts once, and
// the date field runs on into the next text until it has 13 characters.
TEST(ClassifyLine, WeekdayTextsNeedTheirCommaAndBlank) {
  const LineCase cases[] = {
      {"bps on Sun, ", {.weekdays = {1}, .toDate = "Sun, "}},
      {"bps on Thu, 1", {.weekdays = {5}, .toDate = "Thu, 1"}},
      {"bps on Wed,", {.toDate = "Wed,"}},
      {"bps on Wed 01-04-95", {.toDate = "Wed 01-04-95"}},
      {"bps on mon, 01-02-95", {.toDate = "mon, 01-02-95"}},
      {"bps onbps on Fri, 01-06-95", {.weekdays = {6}, .toDate = "Fri, 01-06-95"}},
      {"bps on Mon, bps on Mon, bps on Sat, ", {.weekdays = {2, 7}, .toDate = "Mon, bps on M"}},
  };
  for (const LineCase& c : cases) expectAdds(c);
}

// A digit turns on its class wherever it stands and other characters are passed over, so "0x2"
// gives classes 2 and 10. One logon counts once in each class turned on, which makes three counts
// for "210".
TEST(ClassifyLine, LocalLogonsCountInTheClassesTheOptionsName) {
  const std::string logon = "on locally, Mon, 01-02-95";
  const LineCase cases[] = {
      {logon, {}, ""},
      {logon, {}, "ABC9"},
      {logon, {.speedClasses = {2, 10}}, "0x2"},
      {logon, {.speedClasses = {4}}, "1"},
      {logon, {.speedClasses = {2, 4, 10}}, "210"},
      {"on locally", {}, "012"},
      {"On Locally, Mon", {}, "012"},
  };
  for (const LineCase& c : cases) expectAdds(c);
}

// The hour counts when two digits reading 0 to 23 and a colon open the line, unless "Signed",
// "Off" or "EVENT" stands at column 7. "14:" alone is enough. In "14:05:10 Signe" column 7 holds
// the seconds, so the word further on excludes nothing.
TEST(ClassifyLine, TheHourRuleReadsTheTimeStampShape) {
  const LineCase cases[] = {
      {"00:00:01 x", {.hours = {0}}},
      {"23:59:59 x", {.hours = {23}}},
      {"14:", {.hours = {14}}},
      {"14:05:10 Signe", {.hours = {14}}},
      {"14:05:10 EVENX", {.hours = {14}}},
      {"14:05:10 Of", {.hours = {14}}},
      {"14:05:Signed on", {}},
      {"14:05:EVENT", {}},
      {"14:05 Offer accepted", {}},
      {"14:05 EVENT", {}},
      {"24:00:00 x", {}},
      {"9:30:00 x", {}},
      {"1a:30:00 x", {}},
      {"-1:30:00 x", {}},
      {"14-05-10 x", {}},
      // The same from 12 characters on, which are read eight bytes at a time.
      {"14:05 Signed", {}},
      {"14:05 EVENT ", {}},
      {"14:05 Off li", {}},
      {"14:05 Signee", {.hours = {14}}},
      {"14:05 EVENX ", {.hours = {14}}},
      {"14:05 Ofline", {.hours = {14}}},
      {"24:00:00 xxxx", {}},
      {"9:30:00 xxxxx", {}},
      {"1a:30:00 xxxx", {}},
      {"14-05-10 xxxx", {}},
      {"19:59:59 xxxx", {.hours = {19}}},
      {"14", {}},
  };
  for (const LineCase& c : cases) expectAdds(c);
}

// Blanks inside the number are skipped, so "1 5" reads as 15, and an exponent is applied, so
// "2.5E1" reads as 25. Text behind the number is ignored, as in "8 calls", and "none" adds
// nothing. The first "Time Logged: " counts, and a " with " in front of it ends nothing.
TEST(ClassifyLine, MinutesLoggedStandBetweenTheTextAndWith) {
  const LineCase cases[] = {
      {"Time Logged:    17 with 1 call", {.minutes = 17}},
      {"Time Logged: 1 5 with", {.minutes = 15}},
      {"Time Logged: none with", {}},
      {"Time Logged: 2.5E1 with", {.minutes = 25}},
      {"Time Logged: -3.5 with", {.minutes = -3.5f}},
      {"Time Logged: 12 with 3, Time Logged: 99 with", {.minutes = 12}},
      // Without " with " after them the minutes run to the end of the line.
      {"Time Logged: 25", {.minutes = 25}},
      {"Time Logged: 8 calls", {.minutes = 8}},
      {"Time Logged: with 3", {}},
      {"Time Logged: ", {}},
      {" with 9 Time Logged: 4 with", {.minutes = 4}},
      // Minutes no single can hold add nothing.
      {"Time Logged: 1E39 with", {}},
      {"Time Logged: 1D400 with", {}},
      {"time logged: 5 with", {}},
      {"Time Logged:5 with", {}},
  };
  for (const LineCase& c : cases) expectAdds(c);
}

// 3E38 fits a single, unlike the 1E39 above, but its sum with `FLT_MAX`, about 3.4E38, does not.
// The total must then stay as it was rather than become infinite.
TEST(ClassifyLine, MinutesWhoseSumOverflowsASingleAddNothing) {
  RunTotals totals;
  NodeTallies tallies;
  totals.minutesLogged = FLT_MAX;
  // Copied before the first call, as both sides must start from the same minutes. The tallies are
  // shared because nothing here compares them.
  RunTotals modelTotals = totals;
  classifyLine("Time Logged: 3E38 with", {}, totals, tallies);
  modelClassifyLine("Time Logged: 3E38 with", "", modelTotals, tallies);
  EXPECT_EQ(totals.minutesLogged, FLT_MAX);
  EXPECT_EQ(modelTotals.minutesLogged, FLT_MAX);
  // A dropped addition must not block later ones: these negative minutes keep the sum in range and
  // are added.
  classifyLine("Time Logged: -3E38 with", {}, totals, tallies);
  modelClassifyLine("Time Logged: -3E38 with", "", modelTotals, tallies);
  EXPECT_EQ(totals.minutesLogged, FLT_MAX - 3e38f);
  EXPECT_EQ(modelTotals.minutesLogged, FLT_MAX - 3e38f);
}

// One line may count in all five counters, but at most once in each. "** DOOR x" matches from its
// second asterisk, while "* DOOR" at the end of a line lacks the blank that belongs to the text.
TEST(ClassifyLine, EventTextsAreExactAndCountOncePerLine) {
  const LineCase cases[] = {
      {"* DOOR * New user added UPLOADED in downloaded from message left",
       {.doors = 1, .newUsers = 1, .uploads = 1, .downloads = 1, .messages = 1}},
      {"message left, message left", {.messages = 1}},
      {"** DOOR x", {.doors = 1}},
      {"* DOOR", {}},
      {"*DOOR x", {}},
      {"* door x", {}},
      {"* New user", {}},
      {"uploaded in", {}},
      {"UPLOADED", {}},
      {"Downloaded from", {}},
      {"message lef", {}},
  };
  for (const LineCase& c : cases) expectAdds(c);
}

// A stored start of blanks, zero bytes or text such as "demand" gives way to the next date field.
// A start that is a date stays even when the line's date is earlier, and an empty one stays too.
// `toDate` follows each date field, so it can end up before `fromDate`.
TEST(ClassifyLine, TheFirstConnectLineAfterAResetBeginsTheDateRange) {
  // Parentheses matter here: braces would make a string of two characters, the one with code 13
  // and a blank.
  const std::string blanks(13, ' ');
  const struct {
    std::string fromDate;
    std::string line;
    bool begins;
    std::string fromDateAfter;
    std::string toDateAfter;
  } cases[] = {
      {blanks, "at 14400 bps on Mon, 01-02-95 more", true, kMonday, kMonday},
      {std::string(13, '\0'), "at 300 bps on Mon, 01-02-95", true, kMonday, kMonday},
      // An earlier date later on never moves the start.
      {kMonday, "at 300 bps on Sun, 12-25-94", false, kMonday, "Sun, 12-25-94"},
      {"Fri, 01-06-95", "bps on Thu, 01-05-95", false, "Fri, 01-06-95", "Thu, 01-05-95"},
      // Another use of "bps on " is replaced by the next connect line.
      {blanks, "9600 bps on demand", true, "demand", "demand"},
      {"demand", "bps on Tue, 01-03-95", true, "Tue, 01-03-95", "Tue, 01-03-95"},
      {blanks, "at 2400 bps on Mon, 01-0", true, "Mon, 01-0", "Mon, 01-0"},
      // A line ending in "bps on " leaves an empty start, never replaced again.
      {blanks, "at 2400 bps on ", true, "", ""},
      {"", "bps on Mon, 01-02-95", false, "", kMonday},
      {blanks, "at 2400 bps onward", false, blanks, "Sun, 01-01-95"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.fromDate) + " + " + c.line);
    RunTotals totals;
    totals.fromDate = c.fromDate;
    totals.toDate = "Sun, 01-01-95";
    RunTotals modelTotals = totals;
    NodeTallies tallies;
    EXPECT_EQ(classifyLine(c.line, {}, totals, tallies), c.begins);
    EXPECT_EQ(totals.fromDate, c.fromDateAfter);
    EXPECT_EQ(totals.toDate, c.toDateAfter);
    EXPECT_EQ(modelClassifyLine(c.line, "", modelTotals, tallies), c.begins);
    EXPECT_EQ(modelTotals.fromDate, c.fromDateAfter);
    EXPECT_EQ(modelTotals.toDate, c.toDateAfter);
  }
}

// Month, day and year come from characters 6 to 7, 9 to 10 and 12 to 13, with dashes and the
// century put between them. "Mon, 1" has neither day nor year and gives "1--19". The century turns
// between 90, read as 2090, and 91, read as 1991. A month such as "ab" reads as no number and
// gives an empty date.
TEST(StartDateOf, BuildsTheDateWithTheCenturyTheCalendarReads) {
  const struct {
    std::string fromDate;
    std::string startDate;
  } cases[] = {
      {kMonday, "01-02-1995"},
      {"Sun, 12-31-99 ", "12-31-1999"},
      {"Sun, 01-01-91", "01-01-1991"},
      {"Mon, 12-21-26", "12-21-2026"},
      {"Sat, 01-01-00", "01-01-2000"},
      {"Sat, 12-31-90", "12-31-2090"},
      // Year characters that are not two digits keep the century "19".
      {"Mon, 12-21-2a", "12-21-192a"},
      {"Mon, 12-21- 6", "12-21-19 6"},
      {"Mon, 12-21-2", "12-21-192"},
      {"Mon, 01-0", "01-0-19"},
      {"Mon, 1", "1--19"},
      {"Mon, 00-02-95", ""},
      {"Mon, -1-02-95", ""},
      {"Mon, ab-02-95", ""},
      {"demand", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fromDate);
    EXPECT_EQ(startDateOf(c.fromDate), c.startDate);
  }
}

}  // namespace
