#include "stats/state_table_form.h"

#include <gtest/gtest.h>

namespace {

/// The table's line that begins with `name`.
std::string lineOf(const std::string& table, const std::string& name) {
  const std::size_t at = table.find("\n" + name);
  if (at == std::string::npos) return "(no line " + name + ")";
  return table.substr(at + 1, table.find('\n', at + 1) - at - 1);
}

struct HeaderCase {
  std::string text;
  std::string shown;
};

class HeaderTexts : public testing::TestWithParam<HeaderCase> {};

// The header's texts come from the state file, the date range from callers'
// connect lines: no byte of them may steer the terminal.
TEST_P(HeaderTexts, ShowControlBytesAsQuestionMarks) {
  const HeaderCase& c = GetParam();
  StateFigures figures;
  figures.startDate = c.text;
  figures.startTime = "00:00:00";
  figures.lastRunDate = "12-22-2026";
  figures.lastRunTime = c.text;
  figures.totals.fromDate = c.text;
  figures.totals.toDate = "Tue, 12-22-26";
  const std::string table = "\n" + stateTable(figures);
  EXPECT_EQ(lineOf(table, "Statistics since"), "Statistics since      " + c.shown + " 00:00:00");
  EXPECT_EQ(lineOf(table, "Last run"), "Last run              12-22-2026 " + c.shown);
  EXPECT_EQ(lineOf(table, "Activity from"),
            "Activity from         " + c.shown + " to Tue, 12-22-2026");
}

INSTANTIATE_TEST_SUITE_P(Cases, HeaderTexts,
                         testing::Values(HeaderCase{"12-21-2026", "12-21-2026"},
                                         HeaderCase{"\x1b[2J\x1b]0;X\x07", "?[2J?]0;X?"},
                                         HeaderCase{std::string("a\0b\x7f\t\x1f", 6), "a?b???"},
                                         HeaderCase{"@CLS@ \xDB\x9B", "@CLS@ \xDB\x9B"}));

}  // namespace
