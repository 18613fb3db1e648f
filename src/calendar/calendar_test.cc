/*
 * Checks the calendar functions against tables of dates with known results: day numbers, weekday
 * names, the minutes between two moments, and the error for a month below one. Each table row runs
 * under SCOPED_TRACE, so a failure names its input.
 */
#include "calendar/calendar.h"

#include <gtest/gtest.h>

#include "errors/error.h"
#include "support/expect_error.h"

TEST(Calendar, DayNumbersCountConsecutiveDaysWithATwoDigitYearWindow) {
  // The last two digits of the year decide: 91 is 1991 and 90 is 2090, so 01-01-1900 gives the
  // same 730500 as 01-01-2000. Month 13 yields a number, not an error.
  struct Case {
    const char* date;
    long day;
  } cases[] = {
      {"01-01-1995", 728674}, {"12-31-1999", 730499}, {"01-01-2000", 730500},
      {"02-29-2000", 730559}, {"03-01-2000", 730560}, {"01-01-1900", 730500},
      {"12-31-2090", 763737}, {"01-01-1991", 727213}, {"13-01-1995", 729010},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(dayNumber(c.date), c.day);
  }
}

TEST(Calendar, WeekdayNamesArePaddedToNineCharactersWithinTheirYears) {
  // Here the full year counts: 1900 and 2100 give an empty name, not nine blanks.
  struct Case {
    const char* date;
    const char* name;
  } cases[] = {
      {"01-01-1995", "Sunday   "}, {"01-01-1901", "Tuesday  "}, {"05-15-1995", "Monday   "},
      {"12-22-2026", "Tuesday  "}, {"02-29-2000", "Tuesday  "}, {"12-31-2099", "Thursday "},
      {"03-15-1995", "Wednesday"}, {"01-01-2100", ""},          {"01-01-1900", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(weekdayName(c.date), c.name);
  }
}

TEST(Calendar, ElapsedMinutesAreTheMinutesBetweenStartAndNow) {
  // Three days less half an hour make 3 * 1440 - 30 = 4290. Seconds are dropped, and a start later
  // than now gives a negative count.
  struct Case {
    const char* startDate;
    const char* startTime;
    const char* today;
    const char* now;
    long minutes;
  } cases[] = {
      {"03-15-1995", "00:00:00", "03-15-1995", "14:05:00", 845},
      {"03-15-1995", "10:00:00", "03-15-1995", "14:00:00", 240},
      {"03-15-1995", "10:00:00", "03-18-1995", "09:30:00", 4290},
      {"03-15-1995", "00:00:00", "03-15-1995", "00:00:59", 0},
      {"12-31-1999", "23:30:00", "01-01-2000", "00:15:00", 45},
      {"03-16-1995", "00:00:00", "03-15-1995", "23:00:00", -60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.startDate) + " " + c.startTime + " to " + c.today + " " + c.now);
    EXPECT_EQ(elapsedMinutes(c.startDate, c.startTime, c.today, c.now), c.minutes);
  }
}

TEST(Calendar, AMonthBelowOneIsAnIllegalValueAtTheCalculationsOwnStep) {
  struct Case {
    const char* date;
    int step;
  } cases[] = {{"00-15-1995", 903}, {"  -15-1995", 903}, {"-1-15-1995", 903}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_TRUE(failsWith([&] { dayNumber(c.date); }, 5, c.step));
  }
  // weekdayName raises the same error 5, but under step 703 instead of 903.
  EXPECT_TRUE(failsWith([] { weekdayName("00-01-1995"); }, 5, 703));
}
