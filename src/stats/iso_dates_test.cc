/*
 * Checks the four date conversions against tables of a text and its expected result, where nullopt
 * means the text is refused. The tables cover both edges of the year window, where 91 is 1991 and
 * 90 is 2090, and the difference between the strict date texts and the connect line's field. Each
 * expectation prints its input, which identifies the failing row.
 */
#include "stats/iso_dates.h"

#include <gtest/gtest.h>

namespace {

TEST(IsoDates, DateAndTimeTexts) {
  struct Case {
    std::string date, time;
    std::optional<std::string> iso;
  };
  // The refused rows each break one rule: "12-21-26" is too short, and in "1 -21-2026" the blank
  // ends the month after one digit, though 1 would be in range.
  const Case cases[] = {
      {"12-23-2026", "09:00:05", "2026-12-23T09:00:05"},
      {"03-06-1995", "23:59:59", "1995-03-06T23:59:59"},
      // A start stamped from a connect line: "19" before the line's year.
      {"12-21-1926", "00:00:00", "2026-12-21T00:00:00"},
      {"13-01-2026", "00:00:00", std::nullopt},
      {"12-21-2026", "24:00:00", std::nullopt},
      // Only real days: no 30th of February, no 29th in a common year.
      {"02-30-2026", "00:00:00", std::nullopt},
      {"02-29-2025", "00:00:00", std::nullopt},
      {"04-31-1926", "00:00:00", std::nullopt},
      {"02-29-2024", "12:00:00", "2024-02-29T12:00:00"},
      {"12/21/2026", "00:00:00", std::nullopt},
      {"12-21-26", "00:00:00", std::nullopt},
      {"1 -21-2026", "00:00:00", std::nullopt},
      {"", "", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isoDateTime(c.date, c.time), c.iso) << c.date << " " << c.time;
  }
}

TEST(IsoDates, ConnectDateFields) {
  struct Case {
    std::string field;
    std::optional<std::string> iso;
  };
  // Without its comma, "Mon 12-21-26" has every later character one place too early and is
  // refused.
  const Case cases[] = {
      {"Mon, 12-21-26", "2026-12-21"},
      {"Fri, 03-03-95", "1995-03-03"},
      {"Sat, 01-01-90", "2090-01-01"},
      {"Sun, 00-01-95", std::nullopt},
      {"", std::nullopt},
      {"Mon 12-21-26", std::nullopt},
      {"Mon, 02-30-26", std::nullopt},
      {"Sat, 02-29-25", std::nullopt},
      {"Wed, 04-31-96", std::nullopt},
      {"Thu, 02-29-24", "2024-02-29"},
      // The field's places, as the day rule reads them: a range the history
      // dates by a line is the range shown.
      {"Mon, 12/21/26", "2026-12-21"},
      {"Mon, 12-21-2", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(isoConnectDate(c.field), c.iso) << c.field;
}

TEST(CalendarDates, TheYearAsTheCalendarCountsIt) {
  struct Case {
    std::string stored;
    std::optional<std::string> shown;
  };
  // The stored century does not decide the year: 12-31-1990 becomes 2090, while 01-01-1991 stays.
  // 02-29-1924 is checked as a day of 2024.
  const Case dates[] = {
      {"12-21-1926", "12-21-2026"}, {"12-21-2026", "12-21-2026"}, {"01-02-1995", "01-02-1995"},
      {"01-01-1991", "01-01-1991"}, {"12-31-1990", "12-31-2090"}, {"01-01-2000", "01-01-2000"},
      {"13-01-2026", std::nullopt}, {"12/21/2026", std::nullopt}, {"12-21-26", std::nullopt},
      {"", std::nullopt},           {"02-30-1926", std::nullopt}, {"02-29-1924", "02-29-2024"},
  };
  for (const Case& c : dates) EXPECT_EQ(calendarDate(c.stored), c.shown) << c.stored;
  // The weekday is carried over as it stands; only the date after it is rewritten.
  const Case fields[] = {
      {"Mon, 12-21-26", "Mon, 12-21-2026"}, {"Fri, 03-03-95", "Fri, 03-03-1995"},
      {"Sat, 01-01-00", "Sat, 01-01-2000"}, {"Sun, 00-01-95", std::nullopt},
      {"Mon 12-21-26", std::nullopt},       {"", std::nullopt},
      {"Mon, 02-30-26", std::nullopt},      {"Thu, 02-29-24", "Thu, 02-29-2024"},
  };
  for (const Case& c : fields) EXPECT_EQ(calendarConnectDate(c.stored), c.shown) << c.stored;
}

}  // namespace
