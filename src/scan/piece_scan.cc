#include "scan/piece_scan.h"

#include <cmath>
#include <limits>
#include <utility>

#include "errors/step_scope.h"
#include "errors/steps.h"
#include "scan/day_cut.h"
#include "scan/day_split.h"
#include "scan/line_counts.h"
#include "scan/line_kinds.h"
#include "text/limited_input_file.h"
#include "text/line_reader.h"

namespace {

/// Below this, every whole number is a single, and so is the sum of ones
/// added to it one at a time.
constexpr float kExactOnes = 0x1p24f;

/// The ones a total of a piece counted, or nothing where it holds no whole
/// number of them that single precision keeps exactly.
std::optional<std::uint32_t> onesOf(float total) {
  if (!(total >= 0 && total < kExactOnes) || std::trunc(total) != total) return std::nullopt;
  return static_cast<std::uint32_t>(total);
}

template <std::size_t N>
bool addEach(const std::array<float, N>& piece, std::array<float, N>& totals) {
  for (std::size_t i = 0; i < N; ++i) {
    const std::optional<std::uint32_t> ones = onesOf(piece[i]);
    if (!ones) return false;
    addOnes(totals[i], *ones);
  }
  return true;
}

/// The minutes of a piece added to `total` in order, each as the classifier
/// adds it (a sum no single holds adds nothing); false where one was added
/// to the piece's own total and not to `total`, or the other way round: the
/// history counted the piece's minutes by its own total.
bool addMinutes(const std::vector<float>& minutes, float& total) {
  float own = 0;
  for (const float value : minutes) {
    const float ownSum = own + value;
    const float sum = total + value;
    if (std::isfinite(ownSum) != std::isfinite(sum)) return false;
    if (std::isfinite(sum)) {
      own = ownSum;
      total = sum;
    }
  }
  return true;
}

}  // namespace

PieceScan scanPiece(InputFile& log, std::int64_t begin, std::int64_t end, const PieceSetup& setup) {
  PieceScan piece;
  piece.end = begin;
  piece.totals.fromDate = kNoDateField;
  piece.totals.toDate = kNoDateField;
  piece.totals.minutesAdded = &piece.minutes;
  constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
  TwoStoreScan both{.stateFrom = begin,
                    .historyFrom = setup.forHistory ? begin : kNever,
                    .totals = piece.totals,
                    .tallies = piece.tallies,
                    .days = DayCut(setup.dayState, setup.runDate)};
  try {
    StepScope steps(setup.beginsTheNewLines ? step::kPositionLog : step::kReadLogLine);
    LimitedInputFile readable(log, end);
    LineReader reader(readable, begin, LineReader::LastLine::kLeftUnread);
    // The first look for a line is the node's look for anything new.
    steps.enter(setup.beginsTheNewLines ? step::kEndOfLogTest : step::kReadLogLine);
    for (bool first = true;; first = false) {
      if (!first) steps.enter(step::kReadLogLine);
      if (reader.atEnd()) break;
      piece.lines +=
          static_cast<std::int64_t>(countNextLinesInBoth(reader, setup.localLogons, both, steps));
    }
    // Where the last look left the reader: past the line feed of a line end
    // whose carriage return ended a read, wherever the reads fell.
    piece.end = reader.offset();
  } catch (...) {
    piece.error = std::current_exception();
    piece.errorStep = stepInProgress();
    return piece;
  }
  piece.totals.minutesAdded = nullptr;
  piece.startDate = std::move(both.startDate);
  piece.dayState = both.days.state();
  piece.days = both.days.takeDays();
  return piece;
}

bool addPiece(const PieceScan& piece, PiecesAdded& added) {
  RunTotals& totals = added.totals;
  const RunTotals& counted = piece.totals;
  if (!addEach(counted.speed, totals.speed) || !addEach(counted.weekday, totals.weekday) ||
      !addEach(counted.hour, totals.hour) || !addEach(piece.tallies.speed, added.tallies.speed) ||
      !addEach(piece.tallies.weekday, added.tallies.weekday) ||
      !addEach(piece.tallies.hour, added.tallies.hour)) {
    return false;
  }
  for (const LineKind& kind : kLineKinds) {
    if (kind.counter == nullptr) continue;
    const std::optional<std::uint32_t> ones = onesOf(counted.*kind.counter);
    if (!ones) return false;
    addOnes(totals.*kind.counter, *ones);
  }
  if (!addMinutes(piece.minutes, totals.minutesLogged)) return false;
  // The piece's lines began the date range as if none had begun: so they
  // did where none had.
  if (counted.fromDate != kNoDateField && !dateRangeStays(totals.fromDate)) {
    totals.fromDate = counted.fromDate;
    if (!piece.startDate.empty()) added.startDate = piece.startDate;
  }
  if (counted.toDate != kNoDateField) totals.toDate = counted.toDate;
  for (const auto& [day, counts] : piece.days) addCounts(added.days[day], counts);
  return true;
}
