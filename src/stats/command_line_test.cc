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
  const Case cases[] = {
      {{}, Form::kTable, std::nullopt, std::nullopt},
      {{"--json", "-C", "bbs"}, Form::kJson, "bbs", std::nullopt},
      {{"-Cbbs", "--csv", "saved.dat"}, Form::kCsv, "bbs", "saved.dat"},
      {{"saved.dat", "--directory", "bbs"}, Form::kTable, "bbs", "saved.dat"},
      {{"--directory=bbs", "--json", "--json"}, Form::kJson, "bbs", std::nullopt},
      {{"--", "--json"}, Form::kTable, std::nullopt, "--json"},
      {{"-"}, Form::kTable, std::nullopt, "-"},
  };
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

TEST(StatsCommandLine, RefusesWhatItCannotMeanOneWay) {
  const std::vector<std::string> refused[] = {
      {"--xml"}, {"-C"}, {"--json", "--csv"}, {"a.dat", "b.dat"}, {"-x"}, {"--help", "-5"}};
  for (const auto& words : refused) {
    SCOPED_TRACE(testing::PrintToString(words));
    EXPECT_THROW(parseStatsCommandLine(words), UsageError);
  }
}

}  // namespace
