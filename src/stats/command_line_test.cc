#include "stats/command_line.h"

#include <gtest/gtest.h>

#include "options/option_parser.h"

namespace {

using Form = StatsCommandLine::Form;

TEST(StatsCommandLine, ReadsFormFolderAndFile) {
  struct Case {
    std::vector<std::string> words;
    Form form;
    std::optional<std::string> folder;
    std::optional<std::string> file;
  };
  // clang-format off
  const Case cases[] = {
      {{}, Form::kTable, std::nullopt, std::nullopt},
      {{"--json", "-C", "bbs"}, Form::kJson, "bbs", std::nullopt},
      {{"-Cbbs", "--csv", "saved.dat"}, Form::kCsv, "bbs", "saved.dat"},
      {{"saved.dat", "--directory", "bbs"}, Form::kTable, "bbs", "saved.dat"},
      {{"--directory=bbs", "--json", "--json"}, Form::kJson, "bbs", std::nullopt},
      {{"--", "--json"}, Form::kTable, std::nullopt, "--json"},
      {{"-"}, Form::kTable, std::nullopt, "-"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    StatsCommandLine line = parseStatsCommandLine(c.words);
    EXPECT_EQ(line.form, c.form);
    EXPECT_EQ(line.folder, c.folder);
    EXPECT_EQ(line.stateFile, c.file);
  }
  EXPECT_TRUE(parseStatsCommandLine({"--version"}).version);
  EXPECT_TRUE(parseStatsCommandLine({"-h"}).help);
}

TEST(StatsCommandLine, ReadsAQueryOfTheHistoryWithItsFilter) {
  using Query = StatsCommandLine::Query;
  struct Case {
    std::vector<std::string> words;
    Query query;
    int top;
    std::optional<int> node;
    std::optional<std::string> begin, end, historyFile;
  };
  // clang-format off
  const Case cases[] = {
      {{"--days"}, Query::kDays, 0, {}, {}, {}, {}},
      {{"--months", "--node=7", "OLD.DB"}, Query::kMonths, 0, 7, {}, {}, "OLD.DB"},
      {{"--years", "--begin", "2025-01-01", "--end=2025-12-31"}, Query::kYears, 0, {},
       "2025-01-01", "2025-12-31", {}},
      {{"--top", "10", "--node", "255"}, Query::kTop, 10, 255, {}, {}, {}},
      {{"--events", "--begin", "2026-12-23", "--end", "2026-12-23"}, Query::kEvents, 0, {},
       "2026-12-23", "2026-12-23", {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    StatsCommandLine line = parseStatsCommandLine(c.words);
    EXPECT_EQ(line.query, c.query);
    EXPECT_EQ(line.top, c.top);
    EXPECT_EQ(line.filter.node, c.node);
    EXPECT_EQ(line.filter.begin, c.begin ? dayOfIsoText(*c.begin) : std::nullopt);
    EXPECT_EQ(line.filter.end, c.end ? dayOfIsoText(*c.end) : std::nullopt);
    EXPECT_EQ(line.historyFile, c.historyFile);
    EXPECT_EQ(line.stateFile, std::nullopt);
  }
}

TEST(StatsCommandLine, RefusesWhatItCannotMeanOneWay) {
  const std::vector<std::string> refused[] = {
      {"--xml"},
      {"-C"},
      {"--json", "--csv"},
      {"a.dat", "b.dat"},
      {"-x"},
      {"--help", "-5"},
      {"--days", "--months"},
      {"--top"},
      {"--top", "-1"},
      {"--top", "1x"},
      {"--top", ""},
      {"--days", "--node", "0"},
      {"--days", "--begin", "2026-13-01"},
      {"--days", "--end", "12-23-2026"},
      {"--days", "--begin", "2026-12-02", "--end", "2026-12-01"},
      {"--begin", "2026-12-01"},
      {"--days", "a.db", "b.db"}};
  for (const auto& words : refused) {
    SCOPED_TRACE(testing::PrintToString(words));
    EXPECT_THROW(parseStatsCommandLine(words), UsageError);
  }
}

}  // namespace
