/*
 * Checks the three readers of day texts, for connect-line fields, ISO texts and month-first dates,
 * against tables of text and expected day. Results are compared as ISO texts, with nullopt where
 * the input names no real day.
 */
#include "days/day.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Carries "no day" through as nullopt, so that refused and accepted inputs share one comparison.
std::optional<std::string> iso(std::optional<Day> day) {
  if (!day) return std::nullopt;
  return isoText(*day);
}

// The century turns between 90 and 91: "90" gives 2090 and "91" gives 1991. February 29 passes for
// 00 because 2000 was a leap year. Without its comma, "Mon 12-21-26" has its digits one place too
// far left and is refused.
TEST(Day, AConnectLinesDateFieldIsARealDayOrNone) {
  struct Case {
    std::string field;
    std::optional<std::string> day;
  };
  // clang-format off
  const Case cases[] = {
      {"Mon, 12-21-26", "2026-12-21"},
      {"Fri, 03-03-95", "1995-03-03"},
      {"Wed, 12-31-91", "1991-12-31"},
      {"Sat, 01-01-90", "2090-01-01"},
      {"Sat, 01-01-00", "2000-01-01"},
      {"Thu, 02-29-24", "2024-02-29"},
      {"Tue, 02-29-00", "2000-02-29"},
      // Days that are no days: the field names nothing.
      {"Mon, 02-30-26", std::nullopt},
      {"Sat, 02-29-25", std::nullopt},
      {"Wed, 04-31-96", std::nullopt},
      {"Sun, 00-01-95", std::nullopt},
      {"Sun, 13-01-95", std::nullopt},
      {"Sun, 12-00-95", std::nullopt},
      // Only the places of the month, the day and the year are read.
      {"Mon, 12/21/26", "2026-12-21"},
      {"xxxxx12-21-26", "2026-12-21"},
      {"Mon, 1x-21-26", std::nullopt},
      {"Mon, 12-21-2", std::nullopt},
      {"Mon, +1-21-26", std::nullopt},
      {"Mon, -1-21-26", std::nullopt},
      {"Mon 12-21-26", std::nullopt},
      {"", std::nullopt},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(iso(connectDateOf(c.field)), c.day) << c.field;
}

TEST(Day, IsoAndSystemDateTextsNameRealDays) {
  struct Case {
    std::string text;
    std::optional<std::string> day;
  };
  // Unlike the connect field, these forms need their dashes: the same date with slashes is
  // refused.
  const Case isoCases[] = {
      {"2026-12-21", "2026-12-21"}, {"2024-02-29", "2024-02-29"}, {"2026-02-30", std::nullopt},
      {"2026-13-01", std::nullopt}, {"2026-12-1", std::nullopt},  {"2026/12/21", std::nullopt},
  };
  for (const Case& c : isoCases) EXPECT_EQ(iso(dayOfIsoText(c.text)), c.day) << c.text;
  // Month first and a four-digit year, so "12-21-26" is too short to be a day here.
  const Case dateCases[] = {
      {"12-21-2026", "2026-12-21"}, {"02-29-2024", "2024-02-29"}, {"02-30-2026", std::nullopt},
      {"12-21-26", std::nullopt},   {"12/21/2026", std::nullopt},
  };
  for (const Case& c : dateCases) EXPECT_EQ(iso(dayOfDateText(c.text)), c.day) << c.text;
}

}  // namespace
