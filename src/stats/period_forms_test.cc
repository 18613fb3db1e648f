/*
 * Sends one day of counts, a different one in each column, through the history store and back
 * through the period query, then checks how the JSON, the CSV and the table show it. The row read
 * back feeds all three forms, so a count lost in storage is told apart from one lost in a form.
 * The checks loop over kDayColumns, so a column added there is checked as well. The helpers split
 * the texts into cells, since the CSV is looked up by column name and the table by heading.
 */
#include "stats/period_forms.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <sstream>

#include "days/day_columns.h"
#include "history/history_store.h"
#include "history/open_history.h"
#include "support/temp_folder.h"

namespace {

using Json = nlohmann::json;

/// Counts that differ in every column, and from every sum shown beside
/// them: column i holds 1000 + i.
DayCounts distinctCounts() {
  DayCounts counts;
  for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
    // With equal counts, two columns written into each other's place would still pass; here column
    // 0 holds 1000 and column 5 holds 1005.
    countOf(counts, kDayColumns[i]) = static_cast<std::int64_t>(1000 + i);
  }
  return counts;
}

/// The period rows of a history holding `counts` on one day of one node,
/// written by the history's store and read by tallix-stats' query.
std::vector<PeriodRow> rowsThroughTheHistory(const DayCounts& counts) {
  // Declared first so that it is destroyed last, after the database that reads a file inside it.
  TempFolder folder;
  PosixFileSystem files;
  {
    // The inner block ends the store's life before the same file is opened for reading.
    HistoryStore store =
        openHistory(folder.pathOf("TALLIX.DB"), files, "2026-12-23 09:00:00").store;
    store.begin();
    store.addToDay(3, *dayOfIsoText("2026-12-21"), counts);
    store.commit();
  }
  Database database = openHistoryForReading(files, folder.pathOf("TALLIX.DB"));
  // The empty filter names no node and no days, so node 3's one day is expected back as the only
  // row.
  return periodRows(database, Period::kDay, {});
}

// getline gives no piece after a final separator, so "a\nb\n" splits into 2 pieces. An empty last
// cell is dropped the same way: "a,b," gives 2 as well.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::istringstream in(text);
  for (std::string piece; std::getline(in, piece, separator);) pieces.push_back(piece);
  return pieces;
}

/// The cells of a right-aligned grid's row by the heading above them.
std::map<std::string, std::string> cellsByHeading(const std::string& header, const std::string& row,
                                                  const std::vector<std::string>& headings) {
  std::map<std::string, std::string> cells;
  std::size_t from = 0;
  for (const std::string& heading : headings) {
    // The search goes on from the end of the heading before, so the headings must be passed in the
    // grid's order from left to right.
    const std::size_t end = header.find(heading, from) + heading.size();
    // A right-aligned cell ends where its heading ends. If "Calls" ends at 15 and the row has 1006
    // there, the last space before it is at 10, so the cell is characters 11 to 14. With no space
    // to the left, npos + 1 wraps to 0 and the cell starts the row.
    const std::size_t begin = row.find_last_of(' ', end - 1) + 1;
    cells[heading] = row.substr(begin, end - begin);
    from = end;
  }
  return cells;
}

TEST(PeriodForms, EveryColumnOfTheHistoryShowsItsOwnCountInEachForm) {
  const DayCounts written = distinctCounts();
  const std::vector<PeriodRow> rows = rowsThroughTheHistory(written);
  ASSERT_EQ(rows.size(), 1u);
  // Checked before the forms, so that a failure here points at the store or the query.
  EXPECT_EQ(rows[0].counts, written) << "a column the store writes and the query drops";
  const PeriodQuery query{Period::kDay, {}, std::nullopt};

  const Json json = Json::parse(periodJson(query, rows))["rows"][0];
  std::size_t counters = 0;
  for (const DayColumn& column : kDayColumns) {
    SCOPED_TRACE(column.name);
    const std::int64_t count = countOf(written, column);
    const std::string label(column.label);
    // Speeds are looked up by label in an object, weekdays and hours by position in an array, and
    // counters stand directly in the row.
    switch (column.group) {
      case CountGroup::kSpeed: EXPECT_EQ(json["calls_by_speed"][label], count); break;
      case CountGroup::kWeekday: EXPECT_EQ(json["weekdays"][column.index], count); break;
      case CountGroup::kHour: EXPECT_EQ(json["hours"][column.index], count); break;
      case CountGroup::kCounter:
        EXPECT_EQ(json[label], count);
        ++counters;
        break;
    }
  }
  EXPECT_EQ(json["date"], "2026-12-21");
  EXPECT_EQ(json["calls"], callsOf(written));
  // The exact sizes find an extra entry, which the look-ups by label and index would miss.
  EXPECT_EQ(json["calls_by_speed"].size(), written.speed.size());
  EXPECT_EQ(json["weekdays"].size(), written.weekday.size());
  EXPECT_EQ(json["hours"].size(), written.hour.size());
  // The date, the calls, the three arrays, the counters, the usage.
  EXPECT_EQ(json.size(), 2 + 3 + counters + 1);

  const std::vector<std::string> csv = split(periodCsv(query, rows), '\n');
  // The header and the one row; the final line end adds no piece.
  ASSERT_EQ(csv.size(), 2u);
  const std::vector<std::string> names = split(csv[0], ',');
  const std::vector<std::string> values = split(csv[1], ',');
  ASSERT_EQ(names.size(), values.size());
  // The date and the calls make the 2, the usage the 1.
  EXPECT_EQ(names.size(), 2 + kDayColumns.size() + 1);
  std::map<std::string, std::string> byName;
  for (std::size_t i = 0; i < names.size(); ++i) byName[names[i]] = values[i];
  const std::map<CountGroup, std::string> prefixes = {{CountGroup::kSpeed, "speed_"},
                                                      {CountGroup::kWeekday, "weekday_"},
                                                      {CountGroup::kHour, "hour_"},
                                                      {CountGroup::kCounter, ""}};
  for (const DayColumn& column : kDayColumns) {
    // A name missing from the header reads as an empty string here, which equals no count.
    EXPECT_EQ(byName[prefixes.at(column.group) + std::string(column.label)],
              std::to_string(countOf(written, column)))
        << column.name;
  }
  EXPECT_EQ(byName["calls"], std::to_string(callsOf(written)));

  // The table shows the counters under their headings; the arrays it leaves
  // to the JSON and the CSV.
  const std::vector<std::string> table = split(periodTable(query, rows), '\n');
  ASSERT_EQ(table.size(), 3u);
  std::vector<std::string> headings = {"Calls"};
  for (const DayColumn& column : kDayColumns) {
    // Gathered in the order of kDayColumns, as cellsByHeading searches only to the right.
    if (column.group == CountGroup::kCounter) headings.emplace_back(column.heading);
  }
  const auto cells = cellsByHeading(table[1], table[2], headings);
  EXPECT_EQ(cells.at("Calls"), std::to_string(callsOf(written)));
  for (const DayColumn& column : kDayColumns) {
    if (column.group != CountGroup::kCounter) continue;
    EXPECT_EQ(cells.at(std::string(column.heading)), std::to_string(countOf(written, column)))
        << column.name;
  }
}

}  // namespace
