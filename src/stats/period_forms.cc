#include "stats/period_forms.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "display/speed_labels.h"
#include "stats/form_labels.h"
#include "stats/form_numbers.h"
#include "stats/text_grid.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kJsonVersion = 1;

/// The name of a row's period in JSON, CSV and the table's header.
const char* keyName(Period period) {
  switch (period) {
    case Period::kDay: return "date";
    case Period::kMonth: return "month";
    case Period::kYear: return "year";
  }
  return "date";
}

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

std::string title(const PeriodQuery& query) {
  std::string text = query.top ? "The " + std::to_string(*query.top) + " busiest days"
                               : std::string("History by ") + periodName(query.period);
  text += query.filter.node ? ", node " + std::to_string(*query.filter.node) : ", all nodes";
  if (query.filter.begin) text += ", from " + isoText(*query.filter.begin);
  if (query.filter.end) text += ", to " + isoText(*query.filter.end);
  return text;
}

template <typename Optional, typename Convert>
Json orNull(const Optional& value, Convert convert) {
  return value ? Json(convert(*value)) : Json(nullptr);
}

template <std::size_t size>
Json countList(const std::array<std::int64_t, size>& counts) {
  Json list = Json::array();
  for (std::int64_t count : counts) list.push_back(count);
  return list;
}

Json jsonRow(Period period, const PeriodRow& row) {
  const DayCounts& counts = row.counts;
  Json bySpeed = Json::object();
  for (std::size_t i = 0; i < kSpeedLabels.size(); ++i) {
    bySpeed[std::string(kSpeedLabels[i])] = counts.speed[i];
  }
  return {
      {keyName(period), row.period},
      {"calls", callsOf(counts)},
      {"calls_by_speed", bySpeed},
      {"weekdays", countList(counts.weekday)},
      {"hours", countList(counts.hour)},
      {"new_users", counts.newUsers},
      {"messages", counts.messages},
      {"uploads", counts.uploads},
      {"downloads", counts.downloads},
      {"doors", counts.doors},
      {"minutes_logged", counts.minutesLogged},
      {"usage_percent", shownValue(shownUsage(row))},
  };
}

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

void appendCsvRow(std::string& out, const GridRow& row) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i > 0) out += ',';
    out += row[i];
  }
  out += '\n';
}

}  // namespace

std::string periodTable(const PeriodQuery& query, const std::vector<PeriodRow>& rows) {
  std::vector<GridRow> grid = {{keyName(query.period), "Calls", "New users", "Messages", "Uploads",
                                "Downloads", "Doors", "Minutes", "Usage %"}};
  for (const PeriodRow& row : rows) {
    const DayCounts& counts = row.counts;
    GridRow cells = {printable(row.period)};
    for (std::int64_t count : {callsOf(counts), counts.newUsers, counts.messages, counts.uploads,
                               counts.downloads, counts.doors, counts.minutesLogged}) {
      cells.push_back(std::to_string(count));
    }
    cells.push_back(shownText(shownUsage(row)));
    grid.push_back(std::move(cells));
  }
  grid.front().front()[0] = static_cast<char>(std::toupper(grid.front().front()[0]));
  std::string out;
  appendGrid(out, title(query), grid);
  if (rows.empty()) out += "No activity in the history here.\n";
  return out.substr(1);  // the grid's leading blank line: the title is the first line
}

std::string periodJson(const PeriodQuery& query, const std::vector<PeriodRow>& rows) {
  Json list = Json::array();
  for (const PeriodRow& row : rows) list.push_back(jsonRow(query.period, row));
  Json document = {
      {"json_version", kJsonVersion},
      {"period", periodName(query.period)},
      {"node", orNull(query.filter.node, [](int node) { return node; })},
      {"begin", orNull(query.filter.begin, isoText)},
      {"end", orNull(query.filter.end, isoText)},
  };
  if (query.top) document["top"] = *query.top;
  document["rows"] = list;
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string periodCsv(const PeriodQuery& query, const std::vector<PeriodRow>& rows) {
  GridRow header = {keyName(query.period), "calls"};
  for (std::string_view label : kSpeedLabels) header.push_back("speed_" + std::string(label));
  for (std::string_view day : kWeekdayAbbreviations) header.push_back("weekday_" + lowerCase(day));
  for (std::size_t hour = 0; hour < 24; ++hour) header.push_back("hour_" + hourLabel(hour));
  for (const char* name : {"new_users", "messages", "uploads", "downloads", "doors",
                           "minutes_logged", "usage_percent"}) {
    header.push_back(name);
  }
  std::string out;
  appendCsvRow(out, header);
  for (const PeriodRow& row : rows) {
    const DayCounts& counts = row.counts;
    // The layout holds a day to digits and "-": nothing to quote.
    GridRow cells = {row.period};
    cells.push_back(std::to_string(callsOf(counts)));
    auto add = [&](const auto& list) {
      for (std::int64_t count : list) cells.push_back(std::to_string(count));
    };
    add(counts.speed);
    add(counts.weekday);
    add(counts.hour);
    add(std::array{counts.newUsers, counts.messages, counts.uploads, counts.downloads, counts.doors,
                   counts.minutesLogged});
    cells.push_back(shownText(shownUsage(row)));
    appendCsvRow(out, cells);
  }
  return out;
}
