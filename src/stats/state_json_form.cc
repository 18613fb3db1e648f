/*
 * Builds the state figures into one JSON document and prints it with an indent of 2. Small helpers
 * each make one kind of value: a moment, a connect date, the calls by speed or a plain list of
 * counts. totals and node put these together, and stateJson joins the results. The ordered JSON
 * type keeps the fields in the order in which they are written here.
 */
#include "stats/state_json_form.h"

#include <nlohmann/json.hpp>

#include "display/speed_labels.h"
#include "stats/form_numbers.h"
#include "stats/iso_dates.h"
#include "text/pieces.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kJsonVersion = 1;

// An empty optional becomes null, so the field is still there for a reader to test.
template <typename Optional>
Json orNull(const Optional& value) {
  return value ? Json(*value) : Json(nullptr);
}

// nlohmann takes a braced list as an object when each element is a pair that begins with a string.
Json moment(const std::string& date, const std::string& time) {
  return {{"date", date}, {"time", time}, {"iso", orNull(isoDateTime(date, time))}};
}

Json connectDate(const std::string& field) {
  // The padding goes first, so the text shown and the text read as a date are the same.
  std::string text(withoutTrailingBlanks(field));
  return {{"text", text}, {"iso", orNull(isoConnectDate(text))}};
}

template <typename Counts>
Json callsBySpeed(const Counts& speed) {
  // Started as an object because a default Json value is null. The labels become keys in the order
  // of kSpeedLabels, and speed must hold a count for each of them.
  Json calls = Json::object();
  for (std::size_t i = 0; i < kSpeedLabels.size(); ++i) {
    calls[std::string(kSpeedLabels[i])] = wholeCount(speed[i]);
  }
  return calls;
}

template <typename Counts>
Json countList(const Counts& counts) {
  // An explicit array, so that no counts would give [] and not null.
  Json list = Json::array();
  for (auto count : counts) list.push_back(wholeCount(count));
  return list;
}

Json totals(const StateFigures& figures) {
  // From here on the name hides the function totals, which is not needed inside itself.
  const RunTotals& totals = figures.totals;
  return {
      {"from_date", connectDate(totals.fromDate)},
      {"to_date", connectDate(totals.toDate)},
      {"calls_by_speed", callsBySpeed(totals.speed)},
      {"total_calls", wholeCount(figures.totalCalls)},
      {"new_users", wholeCount(totals.newUsers)},
      {"messages", wholeCount(totals.messages)},
      {"uploads", wholeCount(totals.uploads)},
      {"downloads", wholeCount(totals.downloads)},
      {"doors", wholeCount(totals.doors)},
      {"minutes_logged", wholeCount(totals.minutesLogged)},
      {"elapsed_minutes", wholeCount(figures.elapsedMinutes)},
      {"usage_percent", shownValue(figures.usagePercentage)},
      {"hours", countList(totals.hour)},
      {"weekdays", countList(totals.weekday)},
  };
}

Json node(const NodeFigures& node) {
  const NodeRecord& record = node.record;
  return {
      {"node", node.node},
      {"log_length", record.logLength},
      {"read_position", record.readPosition},
      {"calls_by_speed", callsBySpeed(record.speed)},
      {"weekdays", countList(record.weekday)},
      {"hours", countList(record.hour)},
  };
}

}  // namespace

std::string stateJson(const StateFigures& figures) {
  Json nodes = Json::array();
  // The loop variable cannot be called node, as it would hide the function node called here.
  for (const NodeFigures& each : figures.nodes) nodes.push_back(node(each));
  Json document = {
      // Raised whenever a field changes its meaning or goes, so that a script
      // can tell a shape it does not know; new fields leave it as it is.
      {"json_version", kJsonVersion},
      {"since", moment(figures.startDate, figures.startTime)},
      {"last_run", moment(figures.lastRunDate, figures.lastRunTime)},
      {"totals", totals(figures)},
      {"nodes", nodes},
  };
  // The texts are the file's code page 437 bytes; a byte that is not UTF-8 is
  // shown as the replacement character rather than failing the document.
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}
