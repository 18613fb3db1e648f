// The line classifier on arbitrary lines and options: the plain classifier,
// the block classifier and the model of the rules in tests/support count every
// line alike to the bit, and every count grows by a whole number.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/config.h"
#include "fuzz_support.h"
#include "records/records.h"
#include "scan/block_classifier.h"
#include "scan/classifier.h"
#include "support/classifier_model.h"
#include "support/totals_equality.h"

namespace {

/// One line to classify, with the totals it is added to.
struct Case {
  std::string line;
  std::string options;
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

Outcome afterModel(const Case& given) {
  Outcome outcome{given.totals, given.tallies};
  outcome.beganDateRange =
      modelClassifyLine(given.line, given.options, outcome.totals, outcome.tallies);
  return outcome;
}

/// Two outcomes alike to the bit: the counts, the minutes in single precision,
/// the dates.
bool sameOutcome(const Outcome& a, const Outcome& b) {
  return a.totals == b.totals && a.tallies == b.tallies && a.beganDateRange == b.beganDateRange;
}

bool contains(std::string_view line, std::string_view text) {
  return line.find(text) != std::string_view::npos;
}

/// How much a count grew: a whole number of at least 0, or -1.
long growthOf(float before, float after) {
  const double growth = static_cast<double>(after) - static_cast<double>(before);
  return growth >= 0 && growth == std::floor(growth) ? static_cast<long>(growth) : -1;
}

/// What holds whatever the rules say in detail: counts grow by whole numbers,
/// a node's tallies as the totals, an hour by one at most; the minutes stay
/// finite and move only for a time-logged line; the date range moves only for
/// a connect line and its texts stay within 13 characters.
void checkBounds(const Case& given, const Outcome& outcome) {
  for (std::size_t i = 0; i < 12; ++i) {
    const long growth = growthOf(given.totals.speed[i], outcome.totals.speed[i]);
    require(growth >= 0, "a speed class grows by a whole number");
    require(growthOf(given.tallies.speed[i], outcome.tallies.speed[i]) == growth,
            "a node's speed tally grows as the totals");
  }
  for (std::size_t day = 0; day < 7; ++day) {
    const long growth = growthOf(given.totals.weekday[day], outcome.totals.weekday[day]);
    require(growth == 0 || growth == 1, "a weekday grows by nothing or one");
    require(growthOf(given.tallies.weekday[day], outcome.tallies.weekday[day]) == growth,
            "a node's weekday tally grows as the totals");
  }
  for (std::size_t hour = 0; hour < 24; ++hour) {
    const long growth = growthOf(given.totals.hour[hour], outcome.totals.hour[hour]);
    require(growth == 0 || growth == 1, "an hour grows by nothing or one");
    require(growthOf(given.tallies.hour[hour], outcome.tallies.hour[hour]) == growth,
            "a node's hour tally grows as the totals");
  }
  for (float RunTotals::*counter : {&RunTotals::doors, &RunTotals::newUsers, &RunTotals::uploads,
                                    &RunTotals::downloads, &RunTotals::messages}) {
    const long growth = growthOf(given.totals.*counter, outcome.totals.*counter);
    require(growth == 0 || growth == 1, "a counter grows by nothing or one");
  }
  require(std::isfinite(outcome.totals.minutesLogged), "the minutes logged stay finite");
  require(contains(given.line, "Time Logged: ") ||
              outcome.totals.minutesLogged == given.totals.minutesLogged,
          "only a time-logged line adds minutes");
  require(outcome.totals.fromDate.size() <= 13 && outcome.totals.toDate.size() <= 13,
          "the date range's texts are at most 13 characters");
  require(contains(given.line, "bps on ") ||
              (!outcome.beganDateRange && outcome.totals.fromDate == given.totals.fromDate &&
               outcome.totals.toDate == given.totals.toDate),
          "only a connect line moves the date range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::uint8_t digits = input.ConsumeIntegral<std::uint8_t>();
  Case given;
  for (char digit : {'0', '1', '2'}) {
    if ((digits >> (digit - '0') & 1) != 0) given.options += digit;
  }
  Config config;
  config.options = given.options;
  given.localLogons = localLogonClassesOf(config);
  given.totals.fromDate = input.ConsumeRandomLengthString(13);  // as the state file holds it
  given.totals.minutesLogged = input.ConsumeFloatingPoint<float>();
  if (!std::isfinite(given.totals.minutesLogged)) given.totals.minutesLogged = 0;
  // Lines one after another on the same totals, as a log's lines are counted.
  while (input.remaining_bytes() > 0) {
    given.line = input.ConsumeRandomLengthString(300);
    const Outcome byLine = afterClassifyLine(given);
    require(sameOutcome(byLine, afterModel(given)), "the plain classifier counts as the model");
    // A carriage return would end the block's line early: such lines are the
    // line reader's to split, not the classifiers'.
    if (given.line.find('\r') == std::string::npos) {
      require(sameOutcome(byLine, afterClassifyLines(given)),
              "the block classifier counts a line as the plain classifier does");
    }
    checkBounds(given, byLine);
    given.totals = byLine.totals;
    given.tallies = byLine.tallies;
  }
  return 0;
}
