#include "stats/command_line.h"

#include <gtest/gtest.h>

#include "stats/stats_error.h"

namespace {

using Form = StatsCommandLine::Form;

TEST(StatsCommandLine, ReadsFormFolderAndFile) {
  struct Case {
    std::vector<std::string> words;
    Form form;
    std::optional<std::string> folder;
    std::optional<std::string> file;
  };
  const Case cases[] = {
      {{}, Form::kTable, std::nullopt, std::nullopt},
      {{"--json", "-C", "bbs"}, Form::kJson, "bbs", std::nullopt},
      {{"-Cbbs", "--csv", "saved.dat"}, Form::kCsv, "bbs", "saved.dat"},
      {{"--", "--json"}, Form::kTable, std::nullopt, "--json"},
  };
  for (const Case& c : cases) {
    StatsCommandLine line = parseStatsCommandLine(c.words);
    EXPECT_EQ(line.form, c.form);
    EXPECT_EQ(line.folder, c.folder);
    EXPECT_EQ(line.stateFile, c.file);
  }
  EXPECT_TRUE(parseStatsCommandLine({"--version"}).version);
  EXPECT_TRUE(parseStatsCommandLine({"--help"}).help);
}

TEST(StatsCommandLine, RefusesWhatItCannotMeanOneWay) {
  const std::vector<std::string> refused[] = {
      {"--xml"}, {"-C"}, {"--json", "--csv"}, {"a.dat", "b.dat"}, {"-x"}};
  for (const auto& words : refused) EXPECT_THROW(parseStatsCommandLine(words), StatsError);
}

}  // namespace
