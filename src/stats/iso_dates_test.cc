#include "stats/iso_dates.h"

#include <gtest/gtest.h>

namespace {

TEST(IsoDates, DateAndTimeTexts) {
  struct Case {
    std::string date, time;
    std::optional<std::string> iso;
  };
  const Case cases[] = {
      {"12-23-2026", "09:00:05", "2026-12-23T09:00:05"},
      {"03-06-1995", "23:59:59", "1995-03-06T23:59:59"},
      // A start stamped from a connect line: "19" before the line's year.
      {"12-21-1926", "00:00:00", "2026-12-21T00:00:00"},
      {"13-01-2026", "00:00:00", std::nullopt},
      {"12-21-2026", "24:00:00", std::nullopt},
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
  const Case cases[] = {
      {"Mon, 12-21-26", "2026-12-21"}, {"Fri, 03-03-95", "1995-03-03"},
      {"Sat, 01-01-90", "2090-01-01"}, {"Sun, 00-01-95", std::nullopt},
      {"", std::nullopt},              {"Mon 12-21-26", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(isoConnectDate(c.field), c.iso) << c.field;
}

}  // namespace
