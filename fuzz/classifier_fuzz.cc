// The line classifier on arbitrary lines and options: every count grows by a
// whole number, and only by what the texts the line holds make it.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "records/records.h"
#include "scan/block_classifier.h"
#include "scan/classifier.h"

namespace {

/// One line to classify, with the totals it is added to.
struct Case {
  std::string line;
  LocalLogonClasses localLogons;
  RunTotals totals;
  NodeTallies tallies;
};

/// What a classifier made of a case.
struct Outcome {
  RunTotals totals;
  NodeTallies tallies;
  bool beganDateRange = false;
};

Outcome afterClassifyLine(const Case& given) {
  Outcome outcome{given.totals, given.tallies};
  outcome.beganDateRange =
      classifyLine(given.line, given.localLogons, outcome.totals, outcome.tallies);
  return outcome;
}

/// The same case through the block classifier of the scan's fast path: the
/// line as a block of its own, ended by CR LF.
Outcome afterClassifyLines(const Case& given) {
  Outcome outcome{given.totals, given.tallies};
  const std::string block = given.line + "\r\n";
  const ClassifiedLines done =
      classifyLines(block, given.localLogons, outcome.totals, outcome.tallies);
  require(done.lines == 1 && done.bytes == block.size(), "the block classifier takes the line");
  outcome.beganDateRange = done.beganDateRange;
  return outcome;
}

/// Two outcomes alike to the bit: the counts, the minutes in single precision,
/// the dates.
bool sameOutcome(const Outcome& a, const Outcome& b) {
  const RunTotals& x = a.totals;
  const RunTotals& y = b.totals;
  return x.speed == y.speed && x.weekday == y.weekday && x.hour == y.hour &&
         std::bit_cast<std::uint32_t>(x.minutesLogged) ==
             std::bit_cast<std::uint32_t>(y.minutesLogged) &&
         x.doors == y.doors && x.newUsers == y.newUsers && x.uploads == y.uploads &&
         x.downloads == y.downloads && x.messages == y.messages && x.fromDate == y.fromDate &&
         x.toDate == y.toDate && a.tallies.speed == b.tallies.speed &&
         a.tallies.weekday == b.tallies.weekday && a.tallies.hour == b.tallies.hour &&
         a.beganDateRange == b.beganDateRange;
}

bool contains(std::string_view line, std::string_view text) {
  return line.find(text) != std::string_view::npos;
}

/// How much a count grew: a whole number of at least 0, or -1.
long growthOf(float before, float after) {
  const double growth = static_cast<double>(after) - static_cast<double>(before);
  return growth >= 0 && growth == std::floor(growth) ? static_cast<long>(growth) : -1;
}

struct ConnectText {
  std::string_view digits;
  int speedClass;
};
constexpr std::array<ConnectText, 19> kConnectTexts{{
    {"300", 1},    {"1200", 1},   {"2400", 2},   {"4800", 2},   {"7200", 3},
    {"9600", 3},   {"12000", 4},  {"14400", 4},  {"16800", 5},  {"19200", 6},
    {"21600", 7},  {"24000", 8},  {"26400", 9},  {"28800", 10}, {"31200", 11},
    {"33600", 12}, {"38400", 12}, {"57600", 12}, {"115200", 12},
}};
constexpr std::array<std::string_view, 7> kDays{"Sun", "Mon", "Tue", "Wed",
                                                "Thu", "Fri", "Sat"};

/// The speed classes' growth that the line's texts make: one for each connect
/// text it holds, and one for each class a local logon counts in.
std::array<long, 12> speedGrowthOf(std::string_view line, const LocalLogonClasses& local) {
  std::array<long, 12> growth{};
  for (const ConnectText& text : kConnectTexts) {
    if (contains(line, "at " + std::string(text.digits) + " bps on")) ++growth[text.speedClass - 1];
  }
  if (contains(line, "on locally,")) {
    growth[1] += local.class2;
    growth[3] += local.class4;
    growth[9] += local.class10;
  }
  return growth;
}

void checkCounts(const Case& given, const Outcome& outcome) {
  const std::string_view line = given.line;
  const std::array<long, 12> speedGrowth = speedGrowthOf(line, given.localLogons);
  for (std::size_t i = 0; i < 12; ++i) {
    require(growthOf(given.totals.speed[i], outcome.totals.speed[i]) == speedGrowth[i],
            "a speed class grows by the connect texts of the line");
    require(growthOf(given.tallies.speed[i], outcome.tallies.speed[i]) == speedGrowth[i],
            "a node's speed tally grows as the totals");
  }
  for (std::size_t day = 0; day < 7; ++day) {
    const long growth = contains(line, "bps on " + std::string(kDays[day]) + ", ") ? 1 : 0;
    require(growthOf(given.totals.weekday[day], outcome.totals.weekday[day]) == growth,
            "a weekday grows by one when its text stands in the line");
    require(growthOf(given.tallies.weekday[day], outcome.tallies.weekday[day]) == growth,
            "a node's weekday tally grows as the totals");
  }
  for (std::size_t hour = 0; hour < 24; ++hour) {
    const long growth = growthOf(given.totals.hour[hour], outcome.totals.hour[hour]);
    require(growth == 0 || growth == 1, "an hour grows by nothing or one");
    require(growthOf(given.tallies.hour[hour], outcome.tallies.hour[hour]) == growth,
            "a node's hour tally grows as the totals");
    const bool stamped = line.size() >= 3 && line[2] == ':' &&
                         std::to_string(100 + hour).substr(1) == line.substr(0, 2);
    require(growth == 0 || stamped, "only the hour of the line's time stamp grows");
  }
  const std::array<std::pair<std::string_view, float RunTotals::*>, 5> counters{{
      {"* DOOR ", &RunTotals::doors},
      {"* New user added", &RunTotals::newUsers},
      {"UPLOADED in", &RunTotals::uploads},
      {"downloaded from", &RunTotals::downloads},
      {"message left", &RunTotals::messages},
  }};
  for (const auto& [text, counter] : counters) {
    require(growthOf(given.totals.*counter, outcome.totals.*counter) == (contains(line, text) ? 1 : 0),
            "a counter grows by one when its text stands in the line");
  }
  require(std::isfinite(outcome.totals.minutesLogged), "the minutes logged stay finite");
  require(contains(line, "Time Logged: ") ||
              outcome.totals.minutesLogged == given.totals.minutesLogged,
          "only a time-logged line adds minutes");
}

void checkDateRange(const Case& given, const Outcome& outcome) {
  require(outcome.totals.fromDate.size() <= 13 && outcome.totals.toDate.size() <= 13,
          "the date range's texts are at most 13 characters");
  // A connect line's date field is the text after its first "bps on ".
  const std::size_t connect = given.line.find("bps on ");
  if (connect == std::string::npos) {
    require(!outcome.beganDateRange && outcome.totals.fromDate == given.totals.fromDate &&
                outcome.totals.toDate == given.totals.toDate,
            "only a connect line moves the date range");
    return;
  }
  const std::string dateField = given.line.substr(connect + 7, 13);
  require(outcome.totals.toDate == dateField, "a connect line ends the date range");
  const std::string& from = given.totals.fromDate;
  const bool replaced = !from.empty() && std::string_view("SMTWF").find(from[0]) == std::string_view::npos;
  require(outcome.beganDateRange == replaced &&
              outcome.totals.fromDate == (replaced ? dateField : from),
          "a connect line begins the date range unless a weekday's date began it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::uint8_t options = input.ConsumeIntegral<std::uint8_t>();
  Case given;
  given.localLogons = {(options & 1) != 0, (options & 2) != 0, (options & 4) != 0};
  given.totals.fromDate = input.ConsumeRandomLengthString(13);  // as the state file holds it
  given.totals.minutesLogged = input.ConsumeFloatingPoint<float>();
  if (!std::isfinite(given.totals.minutesLogged)) given.totals.minutesLogged = 0;
  // Lines one after another on the same totals, as a log's lines are counted.
  while (input.remaining_bytes() > 0) {
    given.line = input.ConsumeRandomLengthString(300);
    const Outcome byLine = afterClassifyLine(given);
    // A carriage return would end the block's line early: such lines are the
    // line reader's to split, not the classifiers'.
    if (given.line.find('\r') == std::string::npos) {
      require(sameOutcome(byLine, afterClassifyLines(given)),
              "the block classifier counts a line as the plain classifier does");
    }
    checkCounts(given, byLine);
    checkDateRange(given, byLine);
    given.totals = byLine.totals;
    given.tallies = byLine.tallies;
  }
  return 0;
}
