/*
 * Checks `parseStatsCommandLine` as a table of word lists. Each case feeds the words in with a
 * fixed "today" and compares the fields of the returned `StatsCommandLine` with those expected.
 * The first four tests cover accepted lines: form, folder and file, then a query with its filter,
 * then output and picture files, then relative days. The last test holds lines that must throw
 * `UsageError`. No file is opened and no clock is read, so the results depend on the words and
 * `kToday` alone.
 */
#include "stats/command_line.h"

#include <gtest/gtest.h>

#include "options/option_parser.h"

namespace {

using Form = StatsCommandLine::Form;

/// The day the command line reads "today" as.
const Day kToday = *dayOfIsoText("2027-01-01");

// Options and the file may come in any order, and a value may be joined to its option or follow
// it: `-Cbbs`, `-C bbs` and `--directory=bbs` all give the folder "bbs". Naming one form twice is
// accepted, unlike naming two different forms. After `--` a word is a file even if it looks like
// an option, so `-- --json` keeps the table form and gives the file "--json". A lone `-` is a file
// too.
TEST(StatsCommandLine, ReadsFormFolderAndFile) {
  struct Case {
    std::vector<std::string> words;
    Form form;
    std::optional<std::string> folder;
    // Compared with `stateFile`, since none of these cases asks for a query of the history.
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
    // Names the words of the case in a failure's message, since the checks below run for every
    // case of the loop.
    SCOPED_TRACE(testing::PrintToString(c.words));
    StatsCommandLine line = parseStatsCommandLine(c.words, kToday);
    EXPECT_EQ(line.form, c.form);
    EXPECT_EQ(line.folder, c.folder);
    EXPECT_EQ(line.stateFile, c.file);
  }
  EXPECT_TRUE(parseStatsCommandLine({"--version"}, kToday).version);
  EXPECT_TRUE(parseStatsCommandLine({"-h"}, kToday).help);
}

// A word that is no option becomes the history's file once a query is given, so `--months --node=7
// OLD.DB` sets `historyFile`, not `stateFile`. Node 255 is accepted here, while node 0 is among
// the refused values below.
TEST(StatsCommandLine, ReadsAQueryOfTheHistoryWithItsFilter) {
  using Query = StatsCommandLine::Query;
  struct Case {
    std::vector<std::string> words;
    Query query;
    // 0 for queries other than `--top`, which is the field's default.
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
    StatsCommandLine line = parseStatsCommandLine(c.words, kToday);
    EXPECT_EQ(line.query, c.query);
    EXPECT_EQ(line.top, c.top);
    EXPECT_EQ(line.filter.node, c.node);
    // The expected days are kept as text and converted here. A missing text expects a missing day,
    // so the check also catches a bound that was set without being asked for.
    EXPECT_EQ(line.filter.begin, c.begin ? dayOfIsoText(*c.begin) : std::nullopt);
    EXPECT_EQ(line.filter.end, c.end ? dayOfIsoText(*c.end) : std::nullopt);
    EXPECT_EQ(line.historyFile, c.historyFile);
    // Holds for the case with OLD.DB as well: the file must not land in both fields.
    EXPECT_EQ(line.stateFile, std::nullopt);
  }
}

// `--html` and the forms without a query leave `query` at `kStateFile`, yet `--html` still takes
// `--end`, which is refused for a line with neither a query nor that form. A picture needs both
// its file and a query that can be drawn, in either order: `--png days.png --days` and `--months
// --png=m.png` both work.
TEST(StatsCommandLine, ReadsTheWebPageAndThePictureWithTheirFiles) {
  using Query = StatsCommandLine::Query;
  struct Case {
    std::vector<std::string> words;
    Form form;
    Query query;
    std::optional<std::string> outputFile;
    // A plain string rather than an optional: empty means that no picture was asked for.
    std::string pictureFile;
    std::optional<std::string> end;
  };
  // clang-format off
  const Case cases[] = {
      {{"--html"}, Form::kHtml, Query::kStateFile, {}, "", {}},
      {{"--html", "-o", "stats.html", "--end", "2026-12-23"}, Form::kHtml, Query::kStateFile,
       "stats.html", "", "2026-12-23"},
      {{"--png", "days.png", "--days"}, Form::kPng, Query::kDays, {}, "days.png", {}},
      {{"--months", "--png=m.png"}, Form::kPng, Query::kMonths, {}, "m.png", {}},
      {{"--hours", "--png", "h.png", "--end=2026-01-31"}, Form::kPng, Query::kHours, {}, "h.png",
       "2026-01-31"},
      {{"--json", "--output", "stats.json"}, Form::kJson, Query::kStateFile, "stats.json", "", {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    const StatsCommandLine line = parseStatsCommandLine(c.words, kToday);
    EXPECT_EQ(line.form, c.form);
    EXPECT_EQ(line.query, c.query);
    EXPECT_EQ(line.outputFile, c.outputFile);
    EXPECT_EQ(line.pictureFile, c.pictureFile);
    EXPECT_EQ(line.filter.end, c.end ? dayOfIsoText(*c.end) : std::nullopt);
  }
}

// With `kToday` at 2027-01-01, "yesterday" is 2026-12-31, so the cases also cross the end of a
// month and a year. Without `--day`, the parser itself fills in yesterday for a summary; for the
// other queries `day` stays unset.
TEST(StatsCommandLine, TodayAndYesterdayAreDaysWhereverADayIsTaken) {
  using Query = StatsCommandLine::Query;
  struct Case {
    std::vector<std::string> words;
    Query query;
    std::optional<std::string> begin, end, day;
    std::optional<int> node;
  };
  // clang-format off
  const Case cases[] = {
      {{"--days", "--begin", "yesterday", "--end", "today"}, Query::kDays, "2026-12-31",
       "2027-01-01", {}, {}},
      {{"--html", "--end=yesterday"}, Query::kStateFile, {}, "2026-12-31", {}, {}},
      // The summary is of yesterday unless --day names a day.
      {{"--summary"}, Query::kSummary, {}, {}, "2026-12-31", {}},
      {{"--summary", "--day", "today", "--node", "2"}, Query::kSummary, {}, {}, "2027-01-01", 2},
      {{"--summary", "--day=2026-06-30"}, Query::kSummary, {}, {}, "2026-06-30", {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    const StatsCommandLine line = parseStatsCommandLine(c.words, kToday);
    EXPECT_EQ(line.query, c.query);
    EXPECT_EQ(line.filter.begin, c.begin ? dayOfIsoText(*c.begin) : std::nullopt);
    EXPECT_EQ(line.filter.end, c.end ? dayOfIsoText(*c.end) : std::nullopt);
    EXPECT_EQ(line.day, c.day ? dayOfIsoText(*c.day) : std::nullopt);
    EXPECT_EQ(line.filter.node, c.node);
  }
}

// Each line is refused as a whole, even where part of it could be obeyed: `--help -5` throws
// although help was asked for, because `-5` is no known option.
TEST(StatsCommandLine, RefusesWhatItCannotMeanOneWay) {
  // Some entries differ from an accepted line in one detail. "Today" fails because the relative
  // words are matched by case, 2026-02-30 because the calendar has no such day, and 12-23-2026
  // because the year must come first. A range from 2026-12-02 to 2026-12-01 runs backwards, while
  // one that begins and ends on the same day is accepted above.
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
      {"--days", "a.db", "b.db"},
      {"--png"},
      {"--png", "a.png"},
      {"--png", "a.png", "--top", "3"},
      {"--png", "a.png", "--days", "-o", "b.png"},
      {"--png", "a.png", "--html", "--days"},
      {"--hours"},
      {"--html", "--events"},
      {"--html", "TALLIX.DAT"},
      {"--html", "--csv"},
      {"--days", "--begin", "tomorrow"},
      {"--days", "--end", "Today"},
      {"--day", "2026-12-01"},
      {"--days", "--day", "today"},
      {"--summary", "--json"},
      {"--summary", "--html"},
      {"--summary", "--png", "a.png"},
      {"--summary", "--begin", "today"},
      {"--summary", "--end", "2026-12-01"},
      {"--summary", "--day", "2026-02-30"},
      {"--summary", "--days"}};
  for (const auto& words : refused) {
    SCOPED_TRACE(testing::PrintToString(words));
    EXPECT_THROW(parseStatsCommandLine(words, kToday), UsageError);
  }
}

}  // namespace
