/*
 * Turns one day's record into a block of plain text, one labelled line to a fact. summaryText
 * builds a heading and then appends the pieces in a fixed order: counters, busiest hour, runs,
 * other events, errors. The three event pieces each walk the same list and pick out what concerns
 * them, so their order on the page is by kind first and by time within a kind. Text taken from
 * events passes through plain on its way out, and line gives every row after the heading its
 * shape.
 */
#include "stats/summary_form.h"

#include <array>
#include <cstdio>

#include "stats/board_name.h"
#include "stats/form_labels.h"

namespace {

using namespace std::chrono;

// Indexed by the weekday's C encoding, in which Sunday is 0 and Saturday 6, so the order must stay
// as it is.
constexpr std::array<std::string_view, 7> kWeekdayNames{
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

/// Plain text of the program's own or of the history, its controls as "?".
std::string plain(std::string_view text) {
  // Bytes from 0x80 up are kept, so UTF-8 text survives. The cast matters where char is signed:
  // without it those bytes would be negative, count as less than 0x20 and turn into "?".
  std::string shown(text);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

// Pads the name with blanks to 14 columns, so "Calls" gets nine of them and the values line up.
// The value is joined on outside the buffer and may be of any length.
std::string line(std::string_view name, const std::string& value) {
  char text[64];
  std::snprintf(text, sizeof text, "%-14.*s", static_cast<int>(name.size()), name.data());
  return text + value + "\n";
}

std::string decimal(double value, const char* format) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string callsLine(const DaySummary& summary) {
  const std::int64_t calls = callsOf(summary.counts);
  std::string value = std::to_string(calls);
  if (summary.averageDays == 0) return line("Calls", value + " (no days before to compare)");
  const std::string days = summary.averageDays == 30 ? std::string("30-day")
                                                     : std::to_string(summary.averageDays) + "-day";
  const double difference = static_cast<double>(calls) - summary.averageCalls;
  return line("Calls", value + " (" + days + " average " + decimal(summary.averageCalls, "%.1f") +
                           ", " + decimal(difference, "%+.1f") + ")");
}

// Only a strictly greater count replaces the one held, so the earliest of equal hours wins.
std::string busiestHourLine(const DayCounts& counts) {
  std::size_t busiest = 0;
  for (std::size_t hour = 1; hour < counts.hour.size(); ++hour) {
    if (counts.hour[hour] > counts.hour[busiest]) busiest = hour;
  }
  // When no hour has any activity, the search still ends on hour 0, which must not be shown as the
  // busiest.
  if (counts.hour[busiest] <= 0) return line("Busiest hour", "none");
  // The remainder makes the hour after 23 come out as 0.
  const std::string next = hourLabel((busiest + 1) % 24);
  return line("Busiest hour", hourLabel(busiest) + ":00 to " + next + ":00, activity " +
                                  std::to_string(counts.hour[busiest]));
}

/// The time of a moment "yyyy-mm-dd hh:mm:ss", or the moment itself when it
/// is not of that form.
std::string timeOf(const std::string& moment) {
  return moment.size() == 19 && moment[10] == ' ' ? moment.substr(11) : moment;
}

/// The day's runs on one line, which cron may start a hundred times a day.
std::string runsLine(const std::vector<HistoryEvent>& events) {
  // Takes first and last from list order, not by comparing times, so the events must come oldest
  // first. The lines read are summed over each node of each run: 3 in one run, then 1 and 9 in
  // another, make 13.
  int runs = 0;
  std::int64_t lines = 0;
  std::string first;
  std::string last;
  for (const HistoryEvent& event : events) {
    if (event.kind != EventKind::kRun) continue;
    ++runs;
    for (const NodeRead& read : event.reads) lines = saturatingSum(lines, read.linesRead);
    if (first.empty()) first = timeOf(event.started);
    last = timeOf(event.started);
  }
  if (runs == 0) return line("Runs", "none");
  std::string value = std::to_string(runs) + ", " + std::to_string(lines) +
                      (lines == 1 ? " log line read" : " log lines read");
  value +=
      runs == 1 ? " (at " + plain(first) + ")" : " (" + plain(first) + " to " + plain(last) + ")";
  return line("Runs", value);
}

/// Each event but a run: a reset, a replaced log, a history begun anew.
std::string otherEventLines(const std::vector<HistoryEvent>& events) {
  std::string text;
  for (const HistoryEvent& event : events) {
    if (event.kind == EventKind::kRun) continue;
    std::string value;
    switch (event.kind) {
      case EventKind::kReset: value = "statistics reset"; break;
      case EventKind::kReplacedLog: value = "log found replaced"; break;
      case EventKind::kBegunAnew: value = "history begun"; break;
      case EventKind::kRun: break;
    }
    if (event.node) value += ", node " + std::to_string(*event.node);
    if (!event.detail.empty()) value += " (" + plain(event.detail) + ")";
    text += line("Event", plain(timeOf(event.started)) + " " + value);
  }
  return text;
}

/// Each error report a run of the day made, as its line on standard error
/// said it.
std::string errorLines(const std::vector<HistoryEvent>& events) {
  // One event can hold several reports, split at the newlines. The split comes before plain, which
  // would turn the newlines into "?". A last report without a newline still counts, and one that
  // ends in a newline adds no empty row after it.
  std::string text;
  for (const HistoryEvent& event : events) {
    for (std::size_t start = 0; start < event.reported.size();) {
      std::size_t end = event.reported.find('\n', start);
      if (end == std::string::npos) end = event.reported.size();
      text += line("Error", plain(timeOf(event.started)) + " " +
                                plain(event.reported.substr(start, end - start)));
      start = end + 1;
    }
  }
  return text;
}

}  // namespace

std::string summaryText(const DaySummary& summary) {
  const DayCounts& counts = summary.counts;
  const unsigned weekday = year_month_weekday(sys_days(summary.day)).weekday().c_encoding();
  // The heading's front part depends on what is known: board and node give "Name, node 3: ", a
  // node alone "Node 3: ", and neither leaves the line to begin with the weekday.
  std::string text = boardNameText(summary.bbsName);
  if (summary.node) text += (text.empty() ? "Node " : ", node ") + std::to_string(*summary.node);
  if (!text.empty()) text += ": ";
  text += std::string(kWeekdayNames[weekday]) + " " + isoText(summary.day) + "\n";
  text += callsLine(summary);
  text += line("New users", std::to_string(counts.newUsers));
  text += line("Messages", std::to_string(counts.messages));
  text += line("Uploads", std::to_string(counts.uploads));
  text += line("Downloads", std::to_string(counts.downloads));
  text += line("Doors", std::to_string(counts.doors));
  text += line("Minutes", std::to_string(counts.minutesLogged));
  text += busiestHourLine(counts);
  text += runsLine(summary.events);
  text += otherEventLines(summary.events);
  text += errorLines(summary.events);
  return text;
}
