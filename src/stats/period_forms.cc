/*
 * Writes the history's rows, one per period, as a text table, a JSON document or CSV. All three
 * forms walk `kDayColumns` and read each count with `countOf`, so a column added there reaches
 * JSON and CSV, and the table too if it has a heading. They share the period's key name and the
 * usage figure, but the table rounds the usage to two decimals where the others give seven
 * significant digits.
 */
#include "stats/period_forms.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "days/day_columns.h"
#include "display/speed_labels.h"
#include "stats/csv_field.h"
#include "stats/form_numbers.h"
#include "stats/text_grid.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kJsonVersion = 1;

/// The name of a row's period in JSON, CSV and the table's header.
const char* keyName(Period period) {
  // Without a default label a compiler can warn when a Period is added but not named here; the
  // return below serves values outside the enumerators.
  switch (period) {
    case Period::kDay: return "date";
    case Period::kMonth: return "month";
    case Period::kYear: return "year";
  }
  return "date";
}

// The period as a word for the title and JSON's "period". It differs from `keyName` only for days:
// "day" against "date".
const char* periodName(Period period) {
  switch (period) {
    case Period::kDay: return "day";
    case Period::kMonth: return "month";
    case Period::kYear: return "year";
  }
  return "day";
}

/// The usage as the console and the totals show a percentage.
float shownUsage(const PeriodRow& row) { return static_cast<float>(usagePercent(row)); }

// Names just the limits that were given, as in "History by month, node 2, from 2026-01-01"; a top
// query names its number of days instead of the period.
std::string title(const PeriodQuery& query) {
  std::string text = query.top ? "The " + std::to_string(*query.top) + " busiest days"
                               : std::string("History by ") + periodName(query.period);
  text += query.filter.node ? ", node " + std::to_string(*query.filter.node) : ", all nodes";
  if (query.filter.begin) text += ", from " + isoText(*query.filter.begin);
  if (query.filter.end) text += ", to " + isoText(*query.filter.end);
  return text;
}

// An absent value becomes null, so its key is still in the document.
template <typename Optional, typename Convert>
Json orNull(const Optional& value, Convert convert) {
  return value ? Json(convert(*value)) : Json(nullptr);
}

/// Where the counts of a group stand in a row's JSON: an array's counts
/// together under the group's name, a counter under its own.
const char* jsonGroup(CountGroup group) {
  switch (group) {
    case CountGroup::kSpeed: return "calls_by_speed";
    case CountGroup::kWeekday: return "weekdays";
    case CountGroup::kHour: return "hours";
    // A counter has no group name; `jsonRow` files it under its own label and does not ask for
    // one.
    case CountGroup::kCounter: break;
  }
  return "";
}

/// A count's column in the CSV: its group's prefix before its label.
std::string csvName(const DayColumn& column) {
  switch (column.group) {
    case CountGroup::kSpeed: return "speed_" + std::string(column.label);
    case CountGroup::kWeekday: return "weekday_" + std::string(column.label);
    case CountGroup::kHour: return "hour_" + std::string(column.label);
    case CountGroup::kCounter: break;
  }
  return std::string(column.label);
}

// Compares the labels while compiling, so a renamed speed class in just one of the two lists stops
// the build. `column.index` finds the counterpart, whatever the order of the columns.
constexpr bool speedsLabelledAsTheDisplayFile() {
  for (const DayColumn& column : kDayColumns) {
    if (column.group == CountGroup::kSpeed && column.label != kSpeedLabels[column.index]) {
      return false;
    }
  }
  return true;
}
static_assert(speedsLabelledAsTheDisplayFile(),
              "the history's forms name the speed classes as the state file's forms do");

Json jsonRow(Period period, const PeriodRow& row) {
  Json json = {{keyName(period), row.period}, {"calls", callsOf(row.counts)}};
  for (const DayColumn& column : kDayColumns) {
    const std::int64_t count = countOf(row.counts, column);
    switch (column.group) {
      case CountGroup::kSpeed:
        // Speeds form an object keyed by label, created by the first assignment.
        json[jsonGroup(column.group)][std::string(column.label)] = count;
        break;
      case CountGroup::kWeekday:
      // The first push_back turns the new null value into an array. These counts carry no label,
      // so a reader knows them by position alone and the order within `kDayColumns` matters.
      case CountGroup::kHour: json[jsonGroup(column.group)].push_back(count); break;
      case CountGroup::kCounter: json[std::string(column.label)] = count; break;
    }
  }
  // Goes through the same float and text as the CSV, so both forms give the same digits.
  json["usage_percent"] = shownValue(shownUsage(row));
  return json;
}

// Joins the cells unquoted, so a text cell must be prepared by the caller, as `periodCsv` does
// with `csvText`.
void appendCsvRow(std::string& out, const GridRow& row) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i > 0) out += ',';
    out += row[i];
  }
  out += '\n';
}

}  // namespace

std::string periodTable(const PeriodQuery& query, const std::vector<PeriodRow>& rows) {
  GridRow header = {keyName(query.period), "Calls"};
  for (const DayColumn& column : kDayColumns) {
    if (!column.heading.empty()) header.emplace_back(column.heading);
  }
  header.emplace_back("Usage");
  std::vector<GridRow> grid = {std::move(header)};
  for (const PeriodRow& row : rows) {
    GridRow cells = {printable(row.period), std::to_string(callsOf(row.counts))};
    for (const DayColumn& column : kDayColumns) {
      // The same test as for the header; if the two differed, counts would stand under the wrong
      // headings.
      if (!column.heading.empty()) cells.push_back(std::to_string(countOf(row.counts, column)));
    }
    cells.push_back(percentText(usagePercent(row)));
    grid.push_back(std::move(cells));
  }
  // Capitalizes the heading in the table alone, "date" to "Date"; JSON and CSV keep the lower-case
  // key.
  grid.front().front()[0] = static_cast<char>(std::toupper(grid.front().front()[0]));
  std::string out;
  appendGrid(out, title(query), grid);
  if (rows.empty()) out += "No activity in the history here.\n";
  return out.substr(1);  // the grid's leading blank line: the title is the first line
}

std::string periodJson(const PeriodQuery& query, const std::vector<PeriodRow>& rows) {
  // Made an array from the start, so that a query without rows gives [] and not null.
  Json list = Json::array();
  for (const PeriodRow& row : rows) list.push_back(jsonRow(query.period, row));
  Json document = {
      {"json_version", kJsonVersion},
      {"period", periodName(query.period)},
      {"node", orNull(query.filter.node, [](int node) { return node; })},
      {"begin", orNull(query.filter.begin, isoText)},
      {"end", orNull(query.filter.end, isoText)},
  };
  // Unlike node, begin and end, this key is left out when it does not apply.
  if (query.top) document["top"] = *query.top;
  document["rows"] = list;
  // The replace handler puts a substitute character for bytes that are not valid UTF-8, where the
  // default would throw.
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string periodCsv(const PeriodQuery& query, const std::vector<PeriodRow>& rows) {
  GridRow header = {keyName(query.period), "calls"};
  // Takes every column, also those the table leaves out for want of a heading; the cells below
  // follow the same order.
  for (const DayColumn& column : kDayColumns) header.push_back(csvName(column));
  header.emplace_back("usage_percent");
  std::string out;
  appendCsvRow(out, header);
  for (const PeriodRow& row : rows) {
    // The period is the one text: the counts are numbers, a negative one
    // (which a damaged history may hold) data, not a formula.
    GridRow cells = {csvText(row.period), std::to_string(callsOf(row.counts))};
    for (const DayColumn& column : kDayColumns) {
      cells.push_back(std::to_string(countOf(row.counts, column)));
    }
    cells.push_back(shownText(shownUsage(row)));
    appendCsvRow(out, cells);
  }
  return out;
}
