/*
 * Tests the day rule as a log reader would use it: lines go through dayOfLine in order, with one
 * DayState moved on from line to line. The table test checks each line's day and the state left at
 * the end. The second test cuts one log at each possible place and requires the same days as an
 * uncut reading. The last covers the text forms in which days and stamps are stored.
 */
#include "days/day_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The text must name a real day, since the optional is dereferenced unchecked.
Day day(const char* iso) { return *dayOfIsoText(iso); }

struct LineCase {
  std::string line;
  const char* day;  ///< the day the line belongs to
};

// One log read from the state `carried`, with each line's expected day and, in `after`, the state
// expected past the last line.
struct LogCase {
  const char* name;
  DayState carried;
  const char* runDate;
  std::vector<LineCase> lines;
  DayState after;
};

TEST(DayRule, GivesEachLineOfALogItsDay) {
  // The cases on either side of the twelve-hour limit are one minute apart: 12:00 to 00:00 drops
  // 720 minutes and keeps the day, 23:59 to 11:58 drops 1439 - 718 = 721 and moves it. In the case
  // of many midnights, the first 01:00 takes the day from the 22nd to the 23rd, the run's date,
  // and the second finds it capped there.
  const LogCase cases[] = {
      {"lines before any day belong to the run's date, and midnight moves nothing yet",
       {},
       "2026-12-23",
       {{"23:50 Signed on", "2026-12-23"}, {"00:10 Off line", "2026-12-23"}},
       {std::nullopt, 10}},
      {"a connect line belongs to its own date, and so do the lines after it",
       {},
       "2026-12-23",
       {{"14:00 Ring", "2026-12-23"},
        {"14:01 Connect at 14400 bps on Mon, 12-21-26", "2026-12-21"},
        {"14:05 * DOOR TW2002", "2026-12-21"}},
       {day("2026-12-21"), 14 * 60 + 5}},
      {"past midnight the day moves on by one",
       {},
       "2026-12-23",
       {{"23:58 Connect at 28800 bps on Mon, 12-21-26", "2026-12-21"},
        {"00:03 message left", "2026-12-22"},
        {"    an unstamped line keeps the day", "2026-12-22"},
        {"11:00 twelve hours on, still the same day", "2026-12-22"}},
       {day("2026-12-22"), 11 * 60}},
      {"exactly twelve hours earlier is not yet midnight",
       {day("2026-12-21"), 12 * 60},
       "2026-12-23",
       {{"00:00 Signed on", "2026-12-21"}, {"23:59 x", "2026-12-21"}, {"11:58 x", "2026-12-22"}},
       {day("2026-12-22"), 11 * 60 + 58}},
      {"a carried state goes on where the last run stopped",
       {day("2026-12-21"), 23 * 60 + 59},
       "2026-12-23",
       {{"00:01 UPLOADED in", "2026-12-22"}},
       {day("2026-12-22"), 1}},
      {"never past the run's date, however many midnights",
       {day("2026-12-22"), 23 * 60},
       "2026-12-23",
       {{"01:00 x", "2026-12-23"}, {"23:00 x", "2026-12-23"}, {"01:00 x", "2026-12-23"}},
       {day("2026-12-23"), 60}},
      {"a connect date later than the run's date counts on the run's date",
       {},
       "2026-12-23",
       {{"09:00 Connect at 2400 bps on Fri, 01-01-27", "2026-12-23"}},
       {day("2026-12-23"), 9 * 60}},
      {"a bad date leaves the day as it was",
       {day("2026-12-20"), 9 * 60},
       "2026-12-23",
       {{"09:10 Connect at 9600 bps on Mon, 02-30-26", "2026-12-20"},
        {"09:20 Connect at 9600 bps on Mon, 1x-21-26", "2026-12-20"},
        {"09:30 Connect at 9600 bps on Mon, 12-2", "2026-12-20"},
        {"09:40 ends with bps on ", "2026-12-20"}},
       {day("2026-12-20"), 9 * 60 + 40}},
      {"years 91 to 99 are in the 1900s, 00 to 90 in the 2000s",
       {},
       "2026-12-23",
       {{"10:00 Connect at 1200 bps on Mon, 01-02-95", "1995-01-02"},
        {"10:01 Connect at 1200 bps on Sat, 01-01-00", "2000-01-01"},
        {"10:02 Connect at 1200 bps on Fri, 02-29-24", "2024-02-29"}},
       {day("2024-02-29"), 10 * 60 + 2}},
      {"only the first \"bps on \" of a line dates it; a connect line passing midnight is its own "
       "date",
       {day("2026-12-20"), 23 * 60 + 30},
       "2026-12-23",
       {{"00:05 at 14400 bps on Tue, 12-22-26 (bps on Mon, 12-21-26)", "2026-12-22"}},
       {day("2026-12-22"), 5}},
      {"a stamp needs hh 00-23 and mm 00-59",
       {day("2026-12-21"), 23 * 60},
       "2026-12-23",
       {{"24:00 x", "2026-12-21"},
        {"07:60 x", "2026-12-21"},
        {"7:05 x", "2026-12-21"},
        {"", "2026-12-21"}},
       {day("2026-12-21"), 23 * 60}},
  };
  for (const LogCase& log : cases) {
    SCOPED_TRACE(log.name);
    // A copy, moved on by each line below, so the order of a case's lines matters.
    DayState state = log.carried;
    for (const LineCase& line : log.lines) {
      EXPECT_EQ(isoText(dayOfLine(state, line.line, day(log.runDate))), line.day) << line.line;
    }
    // The state can be wrong while the days are right: if "24:00" were taken as a stamp, for
    // instance, the lines' days would not show it but lastStamp would.
    EXPECT_EQ(state, log.after);
  }
}

TEST(DayRule, ALogReadInTwoRunsGetsTheDaysOfOneRun) {
  // The days change three ways here: the first line sets the 20th, 00:01 after 23:59 moves to the
  // 21st, 00:30 after 13:00 is a drop of 750 minutes and moves to the 22nd, and the last connect
  // line sets the 23rd.
  const std::vector<std::string> log = {"22:00 Connect at 14400 bps on Sun, 12-20-26",
                                        "23:59 message left",
                                        "00:01 * DOOR LORD",
                                        "13:00 x",
                                        "00:30 x",
                                        "08:00 Connect at 2400 bps on Wed, 12-23-26",
                                        "08:05 x"};
  const Day runDate = day("2026-12-23");
  std::vector<std::string> inOneRun;
  DayState one;
  for (const std::string& line : log) inOneRun.push_back(isoText(dayOfLine(one, line, runDate)));
  // Split 0 stores and reloads a state with neither day nor stamp; at log.size() the inner loop
  // never meets the split, so the log is read without a break.
  for (std::size_t split = 0; split <= log.size(); ++split) {
    DayState carried;
    std::vector<std::string> inTwoRuns;
    for (std::size_t i = 0; i < log.size(); ++i) {
      // The state goes through the history's own texts between the runs.
      if (i == split) {
        // A missing day or stamp has no text: it stays at the default, and stampText is never
        // given kNoStamp.
        DayState stored;
        if (carried.day) stored.day = dayOfIsoText(isoText(*carried.day));
        if (carried.lastStamp != kNoStamp) {
          stored.lastStamp = stampOfText(stampText(carried.lastStamp));
        }
        carried = stored;
      }
      inTwoRuns.push_back(isoText(dayOfLine(carried, log[i], runDate)));
    }
    EXPECT_EQ(inTwoRuns, inOneRun) << "split before line " << split;
    // Equal end states mean that a further run would go on alike as well.
    EXPECT_EQ(carried, one);
  }
  // Fixed days, because two readings that were wrong in the same way would still agree with each
  // other.
  EXPECT_EQ(inOneRun.back(), "2026-12-23");
  EXPECT_EQ(inOneRun[2], "2026-12-21");
  EXPECT_EQ(inOneRun[4], "2026-12-22");
}

TEST(DayTexts, ReadOnlyRealDaysInTheirForm) {
  EXPECT_EQ(dayOfIsoText("2024-02-29"), day("2024-02-29"));
  EXPECT_EQ(dayOfDateText("12-23-2026"), day("2026-12-23"));
  // The texts with a sign have the full ten characters, so length alone does not rule them out;
  // the sign stands where a digit must be.
  for (const char* bad : {"2023-02-29", "2026-13-01", "2026-1-01", "2026-12-0x", "+026-12-01",
                          "-026-12-01", "2026/12/01", ""}) {
    EXPECT_EQ(dayOfIsoText(bad), std::nullopt) << bad;
  }
  // A two-digit year is refused in this form, though a connect line's date field has one.
  for (const char* bad : {"02-30-2026", "12-23-26", "12/23/2026", "00-01-2026"}) {
    EXPECT_EQ(dayOfDateText(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(stampText(0), "00:00");
  EXPECT_EQ(stampText(23 * 60 + 59), "23:59");
  // The text begins with a valid stamp, but a stored stamp must be the whole text.
  EXPECT_EQ(stampOfText("23:59 and more"), kNoStamp);
}

}  // namespace
