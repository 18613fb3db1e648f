// A log's new lines cut into pieces where nextPieceStart finds places, each
// piece counted from nothing and the pieces added in order, against the same
// lines counted in one pass: the totals and the node's counts alike to the
// bit, the same start of the statistics, the same days with counts, the day
// rule's state past the last line, the same lines read and the same end.
//
// The input's first kChoiceBytes bytes choose the run (see Choices); the rest
// is the log, with a run of one byte the choices repeat put into it, so that
// a short input makes lines longer than a read of the log.

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "days/day.h"
#include "days/day_counts.h"
#include "days/day_rule.h"
#include "fuzz_support.h"
#include "records/records.h"
#include "scan/log_pieces.h"
#include "scan/piece_scan.h"
#include "support/days_with_counts.h"
#include "support/fake_file_system.h"
#include "support/one_pass_count.h"
#include "support/totals_equality.h"
#include "text/line_reader.h"

namespace {

/// Where the run reads a log up to at most: its last piece ends there.
constexpr std::int64_t kReadableLimit = std::numeric_limits<std::int32_t>::max() - 1;

constexpr Day dayOf(int year, unsigned month, unsigned day) {
  return Day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
}

/// Run dates within the logs' dates, after them and before them.
constexpr std::array<Day, 6> kRunDates{dayOf(1995, 1, 20), dayOf(1995, 12, 31),
                                       dayOf(1995, 3, 1),  dayOf(2026, 1, 3),
                                       dayOf(1994, 6, 15), dayOf(1999, 12, 31)};
/// The days a history's mark may hold; the first is none.
constexpr std::array<std::optional<Day>, 7> kMarkDays{
    std::nullopt,        dayOf(1995, 1, 1), dayOf(1995, 1, 19), dayOf(1995, 1, 20),
    dayOf(1994, 12, 31), dayOf(1995, 3, 1), dayOf(2026, 1, 2)};

/// The totals a node's new lines are added to.
RunTotals enteringTotals(std::uint8_t choice) {
  RunTotals totals;
  totals.fromDate = "Mon, 01-02-95";
  totals.toDate = "Tue, 01-03-95";
  // Ones where single precision rounds, and minutes in the millions, so that
  // the order of the additions tells.
  const auto large = [&] {
    totals.speed.fill(0x1p24f);
    totals.weekday.fill(0x1p25f + 2);
    totals.hour.fill(0x1p24f - 3);
    totals.doors = 0x1p24f;
    totals.messages = 0x1p24f + 2;
    totals.uploads = 0x1p26f;
    totals.minutesLogged = 3.1e7f;
  };
  switch (choice % 8) {
    case 0: break;                                          // a range begun
    case 1: totals.fromDate = std::string(13, ' '); break;  // after a reset
    case 2: totals.fromDate.clear(); break;                 // an empty start stays
    case 3: totals.fromDate = "01-02-95"; break;            // a start that gives way
    case 4: large(); break;
    case 5:
      large();
      totals.fromDate = std::string(13, ' ');
      break;
    // Minutes near the largest single, where a sum may pass it.
    case 6: totals.minutesLogged = 3.3e38f; break;
    default:
      totals.minutesLogged = -3.3e38f;
      totals.fromDate = std::string(13, ' ');
      break;
  }
  return totals;
}

/// What the input's first bytes choose.
struct Choices {
  RunTotals entering;
  LocalLogonClasses localLogons;
  bool forHistory = false;
  /// The last piece reads up to the run's limit, not the log's end.
  bool lastToTheLimit = false;
  Day runDate;
  DayState mark;
  /// The state the pieces but the first begin with: none, or one of their own.
  DayState laterPieces;
  std::size_t padBytes = 0;
  char padByte = 0;
  std::uint16_t padAt = 0;
  /// Where the run before this one stopped, in the log before the pad.
  std::uint16_t runBeforeEnd = 0;
  /// How far past a piece's start the next one is looked for.
  std::vector<std::uint16_t> steps;
  std::uint16_t until = 0;
};
constexpr std::size_t kChoiceBytes = 26;

std::uint16_t twoBytes(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

Choices choicesOf(const std::array<std::uint8_t, kChoiceBytes>& bytes) {
  Choices choices;
  choices.entering = enteringTotals(bytes[0]);
  const std::uint8_t flags = bytes[1];
  choices.forHistory = (flags & 1) != 0;
  choices.lastToTheLimit = (flags & 2) != 0;
  choices.localLogons = {(flags & 4) != 0, (flags & 8) != 0, (flags & 16) != 0};
  choices.runDate = kRunDates[bytes[2] % kRunDates.size()];
  const int stamp = bytes[4] == 255 ? kNoStamp : bytes[4] * 6 % 1440;
  choices.mark = {kMarkDays[bytes[3] % kMarkDays.size()], stamp};
  if ((flags & 32) != 0) {
    choices.laterPieces = {kMarkDays[bytes[3] / 16 % kMarkDays.size()], (bytes[4] * 7 + 3) % 1440};
  }
  choices.padBytes = std::size_t{bytes[5]} * 2048;
  choices.padByte = static_cast<char>(bytes[6]);
  choices.padAt = twoBytes(&bytes[7]);
  choices.runBeforeEnd = twoBytes(&bytes[9]);
  choices.steps.resize(bytes[11] % 7);
  for (std::size_t i = 0; i < choices.steps.size(); ++i) {
    choices.steps[i] = twoBytes(&bytes[12 + 2 * i]);
  }
  choices.until = twoBytes(&bytes[24]);
  return choices;
}

/// What counting the new lines gave, by either way.
struct Counted : LinesCounted {
  /// The lines of the first piece, where the run looks for a new line.
  std::int64_t firstPieceLines = 0;
};

/// Where a run that found only the first `length` bytes of the log stopped:
/// the start of its first line not read whole.
std::int64_t endOfRunBefore(const std::string& log, std::size_t length) {
  FakeFileSystem files;
  files.files["LOG"] = log.substr(0, length);
  const auto file = files.openLog("LOG");
  LineReader reader(*file, 0, LineReader::LastLine::kLeftUnread);
  while (!reader.atEnd()) reader.readLine();
  return reader.offset();
}

Counted onePass(InputFile& log, std::int64_t begin, const Choices& choices) {
  Counted counted;
  static_cast<LinesCounted&>(counted) =
      countInOnePass(log, begin, choices.entering, choices.mark, choices.runDate,
                     choices.forHistory, choices.localLogons);
  return counted;
}

/// Whether minutes `values` added to `before` could pass the largest single
/// in some order of adding: only then may pieces not add up to one pass.
bool minutesNearTheTop(const std::vector<float>& values, float before) {
  double largest = std::fabs(before);
  for (const float value : values) largest = std::max(largest, std::fabs(double{value}));
  return largest * static_cast<double>(values.size() + 1) >= FLT_MAX;
}

/// The lines from `begin` in pieces from each of `starts` on, added in order;
/// nothing where addPiece says they cannot be.
std::optional<Counted> inPieces(InputFile& log, std::int64_t logSize, std::int64_t begin,
                                const std::vector<std::int64_t>& starts, const Choices& choices) {
  Counted counted;
  counted.totals = choices.entering;
  counted.dayState = choices.mark;
  counted.end = begin;
  PiecesAdded added{counted.totals, counted.tallies, counted.startDate, counted.days};
  for (std::size_t i = 0; i <= starts.size(); ++i) {
    const std::int64_t pieceBegin = i == 0 ? begin : starts[i - 1];
    const bool last = i == starts.size();
    PieceSetup setup;
    setup.localLogons = choices.localLogons;
    setup.forHistory = choices.forHistory;
    setup.runDate = choices.runDate;
    setup.beginsTheNewLines = i == 0;
    setup.dayState = i == 0 ? choices.mark : choices.laterPieces;
    const std::int64_t pieceEnd =
        !last ? starts[i] : (choices.lastToTheLimit ? kReadableLimit : logSize);
    const PieceScan piece = scanPiece(log, pieceBegin, pieceEnd, setup);
    require(!piece.error, "a piece of a log in memory is read");
    require(last || piece.end == pieceEnd, "a piece is read up to the next one's start");
    const float minutesBefore = counted.totals.minutesLogged;
    if (!addPiece(piece, added)) {
      require(minutesNearTheTop(piece.minutes, minutesBefore),
              "pieces add up unless minutes near the largest single are added");
      return std::nullopt;
    }
    if (i == 0) counted.firstPieceLines = piece.lines;
    counted.lines += piece.lines;
    counted.end = piece.end;
    counted.dayState = piece.dayState;
  }
  return counted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, kChoiceBytes> choiceBytes{};
  const std::size_t taken = std::min(size, kChoiceBytes);
  std::copy(data, data + taken, choiceBytes.begin());
  const Choices choices = choicesOf(choiceBytes);
  std::string log(reinterpret_cast<const char*>(data) + taken, size - taken);

  const std::int64_t begin = endOfRunBefore(log, choices.runBeforeEnd % (log.size() + 1));
  const std::size_t padAt =
      std::max<std::size_t>(choices.padAt % (log.size() + 1), static_cast<std::size_t>(begin));
  log.insert(padAt, choices.padBytes, choices.padByte);
  const auto logSize = static_cast<std::int64_t>(log.size());

  FakeFileSystem files;
  files.files["LOG"] = log;
  const auto file = files.openLog("LOG");

  // The places to cut at, each looked for some way past the last, as the run
  // looks for them.
  std::vector<std::int64_t> starts;
  std::int64_t pieceBegin = begin;
  for (const std::uint16_t step : choices.steps) {
    // The run looks for the first place far past the first new line, so
    // that the first piece holds a line if any is new: it holds the end of
    // one here already, the carriage return before a place.
    const std::int64_t least = starts.empty() ? 2 : 0;
    if (logSize - pieceBegin < least) break;
    const std::int64_t from = pieceBegin + least + step % (logSize - pieceBegin - least + 1);
    const std::optional<std::int64_t> start = nextPieceStart(*file, from, logSize, choices.runDate);
    if (!start) break;
    require(*start >= from && *start < logSize, "a piece starts within the bytes looked at");
    // The first start before a nearer end is the same, or there is none.
    const std::int64_t until = from + choices.until % (logSize - from + 1);
    const std::optional<std::int64_t> before = nextPieceStart(*file, from, until, choices.runDate);
    require(before == (*start < until ? start : std::nullopt),
            "the end looked up to does not move a piece's start");
    if (*start == pieceBegin) continue;
    starts.push_back(*start);
    pieceBegin = *start;
  }

  const Counted one = onePass(*file, begin, choices);
  const std::optional<Counted> pieces = inPieces(*file, logSize, begin, starts, choices);
  if (!pieces) return 0;
  require(pieces->totals == one.totals, "the run's totals are those of one pass, to the bit");
  require(pieces->tallies == one.tallies, "the node's counts are those of one pass, to the bit");
  require(pieces->startDate == one.startDate, "the start of the statistics is one pass's");
  require(pieces->lines == one.lines, "the lines read are those of one pass");
  // Where no line is new, the run says so and moves no position.
  if (one.lines == 0) return 0;
  require(pieces->firstPieceLines > 0, "the first piece holds a line where any is new");
  require(pieces->end == one.end, "the pieces end where one pass ends");
  if (choices.forHistory) {
    require(daysWithCounts(pieces->days) == daysWithCounts(one.days),
            "the days with counts are those of one pass");
    require(pieces->dayState == one.dayState, "the day rule goes on as after one pass");
  }
  return 0;
}
