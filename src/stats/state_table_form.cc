/*
 * Lays out the state figures as text for a terminal: a summary of named lines, then grids of log
 * positions and of calls by speed, weekday and hour. countGrid makes the rows of the count grids,
 * and appendGrid adds each finished grid to the text. Headings and counts are paired by position,
 * so a grid's header needs "Node" and then one heading for each count column.
 */
#include "stats/state_table_form.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "display/speed_labels.h"
#include "stats/form_labels.h"
#include "stats/form_numbers.h"
#include "stats/iso_dates.h"
#include "stats/text_grid.h"
#include "text/pieces.h"

namespace {

using Row = GridRow;

/// A date text with the year the calendar counts it in; as stored when it
/// does not read as a date.
std::string shownDate(const std::string& date) { return calendarDate(date).value_or(date); }

/// A connect line's date field as `shownDate` shows a date text.
std::string shownConnectDate(std::string_view field) {
  // Trimmed before the date is read, and the trimmed text is also what is shown when it is no
  // date.
  const std::string stored(withoutTrailingBlanks(field));
  return calendarConnectDate(stored).value_or(stored);
}

// Takes the counts from `from` up to but not including `to`, so 12 and 24 give hours 12 to 23
// behind the first cell. The caller must keep `to` within the array.
template <typename Counts>
Row countRow(std::string first, const Counts& counts, std::size_t from, std::size_t to) {
  Row row = {std::move(first)};
  for (std::size_t i = from; i < to; ++i) row.push_back(std::to_string(wholeCount(counts[i])));
  return row;
}

/// One grid of a per-node count: `counts` picks the array of a record and of
/// the totals, columns `from` to `to` (exclusive).
template <typename NodeCounts, typename TotalCounts>
std::vector<Row> countGrid(const StateFigures& figures, Row header, NodeCounts nodeCounts,
                           TotalCounts totalCounts, std::size_t from, std::size_t to) {
  std::vector<Row> rows = {std::move(header)};
  for (const NodeFigures& node : figures.nodes) {
    rows.push_back(countRow(std::to_string(node.node), nodeCounts(node.record), from, to));
  }
  // The last row comes from the totals already worked out, not from adding up the rows above.
  rows.push_back(countRow("All", totalCounts(figures.totals), from, to));
  return rows;
}

void appendSummary(std::string& out, const StateFigures& figures) {
  const RunTotals& totals = figures.totals;
  auto line = [&](std::string_view name, const std::string& value) {
    char text[160];
    // A string_view need not end in a zero byte, so its length is passed as the precision. The
    // name is padded to 22 columns: "Total calls" has 11 letters and spaces and gets 11 more
    // spaces.
    std::snprintf(text, sizeof text, "%-22.*s%s\n", static_cast<int>(name.size()), name.data(),
                  value.c_str());
    out += text;
  };
  auto count = [](float value) { return std::to_string(wholeCount(value)); };
  // The texts of these three lines come from the file, so printable replaces their control bytes
  // with question marks. The lines below are made from numbers and do not need it.
  line("Statistics since", printable(shownDate(figures.startDate) + " " + figures.startTime));
  line("Last run", printable(shownDate(figures.lastRunDate) + " " + figures.lastRunTime));
  line("Activity from", printable(shownConnectDate(totals.fromDate)) + " to " +
                            printable(shownConnectDate(totals.toDate)));
  out += '\n';
  line("Total calls", count(figures.totalCalls));
  line("New users added", count(totals.newUsers));
  line("Messages left", count(totals.messages));
  line("Files uploaded", count(totals.uploads));
  line("Files downloaded", count(totals.downloads));
  line("Doors opened", count(totals.doors));
  line("Minutes logged", count(totals.minutesLogged));
  line("Elapsed minutes", count(figures.elapsedMinutes));
  line("BBS usage percentage", percentText(figures.usagePercentage));
}

}  // namespace

std::string stateTable(const StateFigures& figures) {
  std::string out;
  appendSummary(out, figures);

  // Built by hand because its cells are two single fields, not an array, and it has no row for all
  // nodes.
  std::vector<Row> positions = {{"Node", "Log length", "Read position"}};
  for (const NodeFigures& node : figures.nodes) {
    positions.push_back({std::to_string(node.node), std::to_string(node.record.logLength),
                         std::to_string(node.record.readPosition)});
  }
  appendGrid(out, "Logs", positions);

  // Generic lambdas, as NodeRecord and RunTotals are different types whose arrays have the same
  // names; that is why each is passed twice below. Returning a reference avoids copying the array.
  auto speedOf = [](const auto& counts) -> const auto& { return counts.speed; };
  auto weekdayOf = [](const auto& counts) -> const auto& { return counts.weekday; };
  auto hourOf = [](const auto& counts) -> const auto& { return counts.hour; };

  Row speeds = {"Node"};
  for (std::string_view label : kSpeedLabels) speeds.emplace_back(label);
  appendGrid(out, "Calls by speed (bps)",
             countGrid(figures, speeds, speedOf, speedOf, 0, kSpeedLabels.size()));

  // The range 0 to 7 below must match the number of weekday names added here.
  Row days = {"Node"};
  for (std::string_view day : kWeekdayAbbreviations) days.emplace_back(day);
  appendGrid(out, "Calls by weekday", countGrid(figures, days, weekdayOf, weekdayOf, 0, 7));

  // Two halves of the day, as the display file's hour graph labels them.
  for (std::size_t from : {std::size_t{0}, std::size_t{12}}) {
    // Begun anew for each half, or the second grid would also carry the headings of the first.
    Row hours = {"Node"};
    // The labels run over the same hours as the counts taken below: 0 to 11, then 12 to 23.
    for (std::size_t hour = from; hour < from + 12; ++hour) hours.push_back(hourLabel(hour));
    appendGrid(out, from == 0 ? "Activity by hour, 00 to 11" : "Activity by hour, 12 to 23",
               countGrid(figures, hours, hourOf, hourOf, from, from + 12));
  }
  return out;
}
