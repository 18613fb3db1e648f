#include "support/classifier_model.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "text/numeric_value.h"

namespace {

bool contains(std::string_view line, std::string_view text) {
  return line.find(text) != std::string_view::npos;
}

/// Characters `first` to `last` (counted from 1), or the shorter rest.
std::string_view characters(std::string_view line, std::size_t first, std::size_t last) {
  if (first > line.size()) return {};
  return line.substr(first - 1, last - first + 1);
}

struct ConnectText {
  std::string_view text;
  int speedClass;
};
constexpr ConnectText kConnectTexts[] = {
    {"at 300 bps on", 1},     {"at 1200 bps on", 1},   {"at 2400 bps on", 2},
    {"at 4800 bps on", 2},    {"at 7200 bps on", 3},   {"at 9600 bps on", 3},
    {"at 12000 bps on", 4},   {"at 14400 bps on", 4},  {"at 16800 bps on", 5},
    {"at 19200 bps on", 6},   {"at 21600 bps on", 7},  {"at 24000 bps on", 8},
    {"at 26400 bps on", 9},   {"at 28800 bps on", 10}, {"at 31200 bps on", 11},
    {"at 33600 bps on", 12},  {"at 38400 bps on", 12}, {"at 57600 bps on", 12},
    {"at 115200 bps on", 12},
};

constexpr std::string_view kWeekdayTexts[] = {"bps on Sun, ", "bps on Mon, ", "bps on Tue, ",
                                              "bps on Wed, ", "bps on Thu, ", "bps on Fri, ",
                                              "bps on Sat, "};

struct EventCounter {
  std::string_view text;
  float RunTotals::*counter;
};
constexpr EventCounter kEventCounters[] = {
    {"* DOOR ", &RunTotals::doors},         {"* New user added", &RunTotals::newUsers},
    {"UPLOADED in", &RunTotals::uploads},   {"downloaded from", &RunTotals::downloads},
    {"message left", &RunTotals::messages},
};

constexpr std::string_view kConnectMark = "bps on ";

/// The 13 characters after the first "bps on ", or fewer where the line ends.
std::string_view dateFieldOf(std::string_view line) {
  return line.substr(line.find(kConnectMark) + kConnectMark.size()).substr(0, 13);
}

void addSpeed(RunTotals& totals, NodeTallies& tallies, int speedClass) {
  totals.speed[speedClass - 1] += 1;
  tallies.speed[speedClass - 1] += 1;
}

/// The hour slot (0 for "00" to 23 for "23") the line counts in, or -1.
int hourOf(std::string_view line) {
  if (characters(line, 3, 3) != ":") return -1;
  if (characters(line, 7, 12) == "Signed" || characters(line, 7, 11) == "EVENT" ||
      characters(line, 7, 9) == "Off") {
    return -1;
  }
  for (int hour = 0; hour < 24; ++hour) {
    const std::string digits{static_cast<char>('0' + hour / 10),
                             static_cast<char>('0' + hour % 10)};
    if (characters(line, 1, 2) == digits) return hour;
  }
  return -1;
}

/// The program reads the minutes up to the first " with " that begins at or
/// after the blank ending "Time Logged: ", or to the line's end when there is
/// none (a log line never stops a run); a value no single can hold (it would
/// round to infinity), or a sum that none can, adds nothing.
void addMinutes(std::string_view line, RunTotals& totals) {
  const std::size_t b = line.find("Time Logged: ");
  if (b == std::string_view::npos) return;
  const std::size_t begin = b + 12;
  const std::size_t with = line.find(" with ", begin);
  const std::size_t end = with == std::string_view::npos ? line.size() : with;
  const double value = numericValue(line.substr(begin, end - begin));
  const double largestRoundingToASingle = static_cast<double>(FLT_MAX) + 0x1p103;
  if (!(std::fabs(value) < largestRoundingToASingle)) return;
  const float sum = totals.minutesLogged + static_cast<float>(value);
  if (std::isfinite(sum)) totals.minutesLogged = sum;
}

}  // namespace

bool modelClassifyLine(std::string_view line, std::string_view options, RunTotals& totals,
                       NodeTallies& tallies) {
  const bool connectLine = contains(line, kConnectMark);

  // 1. The start of the date range, until a weekday's date (or nothing) holds it.
  bool began = false;
  if (!totals.fromDate.empty() &&
      std::string_view("SMTWF").find(totals.fromDate[0]) == std::string_view::npos && connectLine) {
    totals.fromDate = dateFieldOf(line);
    began = true;
  }

  // 2. Speed classes: every connect text the line holds.
  for (const ConnectText& connect : kConnectTexts) {
    if (contains(line, connect.text)) addSpeed(totals, tallies, connect.speedClass);
  }

  // 3. Local logons, in each class the options name.
  if (contains(line, "on locally,")) {
    if (contains(options, "0")) addSpeed(totals, tallies, 2);
    if (contains(options, "1")) addSpeed(totals, tallies, 4);
    if (contains(options, "2")) addSpeed(totals, tallies, 10);
  }

  // 4. Weekdays.
  for (std::size_t day = 0; day < std::size(kWeekdayTexts); ++day) {
    if (!contains(line, kWeekdayTexts[day])) continue;
    totals.weekday[day] += 1;
    tallies.weekday[day] += 1;
  }

  // 5. The hour of activity.
  if (const int hour = hourOf(line); hour >= 0) {
    totals.hour[static_cast<std::size_t>(hour)] += 1;
    tallies.hour[static_cast<std::size_t>(hour)] += 1;
  }

  // 6. Minutes logged.
  addMinutes(line, totals);

  // 7. Event counters.
  for (const EventCounter& event : kEventCounters) {
    if (contains(line, event.text)) totals.*event.counter += 1;
  }

  // 8. The end of the date range.
  if (connectLine) totals.toDate = dateFieldOf(line);
  return began;
}
