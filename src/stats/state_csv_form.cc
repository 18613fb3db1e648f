/*
 * Writes the state figures as comma-separated lines: a header, a row per node and a totals row.
 * Each row is first built as a list of cells and then joined by appendRow. Cells are matched to
 * their names by position alone, so the header, node and totals rows must keep the same order and
 * number of cells.
 */
#include "stats/state_csv_form.h"

#include <cctype>
#include <cstdio>
#include <string_view>
#include <vector>

#include "display/speed_labels.h"
#include "stats/form_labels.h"
#include "stats/form_numbers.h"

namespace {

using Row = std::vector<std::string>;

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  // std::tolower is undefined for a negative char, so the byte passes through unsigned char first.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

Row headerRow() {
  Row row = {"node", "log_length", "read_position"};
  for (std::string_view label : kSpeedLabels) row.push_back("speed_" + std::string(label));
  for (std::string_view day : kWeekdayAbbreviations) row.push_back("weekday_" + lowerCase(day));
  for (std::size_t hour = 0; hour < 24; ++hour) row.push_back("hour_" + hourLabel(hour));
  // totalsRow fills these eight in the same order, and kBbsFigures must equal their number.
  for (const char* name : {"total_calls", "new_users", "messages", "uploads", "downloads", "doors",
                           "minutes_logged", "usage_percent"}) {
    row.push_back(name);
  }
  return row;
}

// A template, as it serves the arrays of a node's record and those of the totals.
template <typename Counts>
void addCounts(Row& row, const Counts& counts) {
  for (auto count : counts) row.push_back(std::to_string(wholeCount(count)));
}

constexpr std::size_t kBbsFigures = 8;

Row nodeRow(const NodeFigures& node) {
  const NodeRecord& record = node.record;
  Row row = {std::to_string(node.node), std::to_string(record.logLength),
             std::to_string(record.readPosition)};
  addCounts(row, record.speed);
  addCounts(row, record.weekday);
  addCounts(row, record.hour);
  // The new cells are empty strings, so a node row ends in eight empty cells and stays as long as
  // the header.
  row.resize(row.size() + kBbsFigures);
  return row;
}

Row totalsRow(const StateFigures& figures) {
  const RunTotals& totals = figures.totals;
  // The two empty cells hold the places of log_length and read_position.
  Row row = {"total", "", ""};
  addCounts(row, totals.speed);
  addCounts(row, totals.weekday);
  addCounts(row, totals.hour);
  for (float count : {figures.totalCalls, totals.newUsers, totals.messages, totals.uploads,
                      totals.downloads, totals.doors, totals.minutesLogged}) {
    row.push_back(std::to_string(wholeCount(count)));
  }
  // Added apart from the loop because the percentage is not cut to a whole count.
  row.push_back(shownText(figures.usagePercentage));
  return row;
}

/// Every cell is a number, a fixed name or empty: none is a text of a file's
/// (`csvText`), and a negative number is data, not a formula.
void appendRow(std::string& out, const Row& row) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i > 0) out += ',';
    out += row[i];
  }
  out += '\n';
}

}  // namespace

std::string stateCsv(const StateFigures& figures) {
  std::string out;
  appendRow(out, headerRow());
  for (const NodeFigures& node : figures.nodes) appendRow(out, nodeRow(node));
  appendRow(out, totalsRow(figures));
  return out;
}
