#include "scan/scan_node.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

#include "console/console_lines.h"
#include "errors/error.h"
#include "errors/step_scope.h"
#include "errors/steps.h"
#include "platform/files.h"
#include "records/file_names.h"
#include "scan/block_classifier.h"
#include "scan/classifier.h"
#include "scan/nothing_new.h"
#include "scan/spinner.h"
#include "text/limited_input_file.h"
#include "text/line_reader.h"

namespace {

/// The state file holds positions and lengths as signed 32-bit numbers; a log
/// beyond them is held at the largest rather than wrapped into a negative.
std::int32_t storedOffset(std::int64_t value) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

/// The up to `kFingerprintSize` bytes of `log` that end at the 0-based `end`.
std::string fingerprintAt(InputFile& log, std::int64_t end) {
  const std::int64_t begin = std::max<std::int64_t>(0, end - std::int64_t{kFingerprintSize});
  std::string bytes(static_cast<std::size_t>(end - begin), '\0');
  log.seek(begin);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::size_t n = log.read(bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return bytes;
}

/// Whether the log no longer holds what the history read of it.
bool wasReplaced(InputFile& log, std::int64_t length, const LogMark& mark) {
  const std::int64_t read = mark.readPosition - 1;
  if (read <= 0) return false;
  return length < read || fingerprintAt(log, read) != mark.fingerprint;
}

/// The log at `name`, or, where nothing stands there, the one a DOS program
/// wrote in other letters: looked for only then, so that a run costs no more
/// where every log is there.
std::unique_ptr<InputFile> openLogAsWritten(FileSystem& files, const std::string& name) {
  try {
    return files.openLog(name);
  } catch (const Error& error) {
    if (error.code != error_code::kFileNotFound) throw;
    const std::string written = files.nameAsWritten(name);
    if (written == name) throw;
    return files.openLog(written);
  }
}

}  // namespace

BegunNodeScan beginNodeScan(const Config& config, RunState& state, const NodePosition& stored,
                            int node, Platform& platform, const HistoryLookup* history) {
  Console& console = platform.console;
  StepScope steps(step::kNodeStatusLine);
  statusLine(console, "Reading Data for log ", node);
  steps.enter(step::kLogName);
  const std::string name = logFileName(config, node);

  steps.enter(step::kOpenLog);
  BegunNodeScan begun;
  begun.node = node;
  // A log with nothing new is not opened, unless the history reads every log
  // anew; its scan would end as this does, at the same step.
  if ((history == nullptr || !history->everyLog) &&
      holdsNothingNew(platform.files.plainFileLength(name), stored, kReadableLimit)) {
    steps.enter(step::kNothingNew);
    state.errorPhase = ErrorPhase::kNone;
    statusLine(console, "No new Activity in Log # ", node);
    begun.nothingNew = true;
    return begun;
  }
  state.errorPhase = ErrorPhase::kOpeningLog;
  begun.log = openLogAsWritten(platform.files, name);
  InputFile& log = *begun.log;
  state.errorPhase = ErrorPhase::kReadingLog;

  steps.enter(step::kLogLength);
  NodePosition& position = begun.found.position;
  position = stored;
  const std::int64_t length = log.length();
  begun.length = length;
  position.logLength = storedOffset(length);
  if (length > kReadableLimit) {
    statusLine(console, "*** Log #", node, false);
    printText(console, "is past 2 GiB: the rest waits for a /RB backup");
    endLine(console);
  }

  steps.enter(step::kNewLogTest);
  // The history is asked only about a log with something to check: new
  // bytes, or another length than recorded. A log is new when it is shorter
  // than the last one, and, where the history knows it, when it no longer
  // holds what the history read of it.
  std::optional<LogMark> mark;
  const std::int64_t stateStart = position.readPosition >= 1 ? position.readPosition - 1 : 0;
  if (history != nullptr &&
      (history->everyLog || position.logLength != stored.logLength || stateStart < length)) {
    mark = history->markOf(node);
  }
  if (history != nullptr) {
    begun.stateRecord = history->stateRecords.at(static_cast<std::size_t>(node));
    begun.runDate = history->runDate;
    if (history->addDaysSoFar) {
      begun.daysSoFar = [add = history->addDaysSoFar, node](const DaysCounted& days) {
        add(node, days);
      };
      begun.dropDaysSoFar = history->dropDaysSoFar;
    }
  }
  const bool sizeRuleSees = position.logLength < stored.logLength;
  const bool replaced = mark && wasReplaced(log, length, *mark);
  // An earlier run found the log replaced and read it from its start for
  // TALLIX.DAT too, but was cut off between the history's commit and
  // TALLIX.DAT's: the node's record is still as that run noted it.
  const bool notedBefore = !replaced && mark && mark->stateRecordBefore == begun.stateRecord;
  // TALLIX.DAT reads the log from its start on the history's word where it
  // stood within what the history read: the fingerprint speaks for those
  // bytes. TALLIX.DAT past them read on while the history could not be kept,
  // maybe in this very log: for that only the size rule can tell. Until
  // TALLIX.DAT stores the node, the mark keeps the word.
  // A mark past the log's end that the size rule does not confirm says the
  // history read more of the log than TALLIX.DAT and the log's growth since
  // allow: a mark that cannot be true, or a replacement only the history
  // sees. The history reads the log from its start; the size rule alone
  // speaks for TALLIX.DAT.
  const bool pastTheEnd = mark && mark->readPosition - 1 > length;
  const bool restartedForState =
      !sizeRuleSees &&
      ((replaced && !pastTheEnd && stateStart <= mark->readPosition - 1) || notedBefore);
  if (sizeRuleSees) {
    // The size rule sees it, and says so as it would without the history.
    position.readPosition = 1;
    statusLine(console, "*** Found NEW Activity Log for Node #", node, false);
  } else if (restartedForState || (replaced && !pastTheEnd)) {
    if (restartedForState) position.readPosition = 1;
    statusLine(console, "*** Log #", node, false);
    printText(console, "was replaced; read from its start");
    endLine(console);
  }
  if (replaced) mark = LogMark{};
  begun.mark = mark;
  begun.replaced = replaced;
  begun.restartedForState = restartedForState;
  // Position p resumes at the byte p itself; 0 or less reads from the start.
  begun.stateStart = position.readPosition >= 1 ? position.readPosition - 1 : 0;
  begun.historyStart = mark ? std::max<std::int64_t>(0, mark->readPosition - 1) : 0;
  return begun;
}

namespace {

/// What the history gains from a begun scan whose lines were read to `end`.
HistoryGain historyGainOf(BegunNodeScan& begun, std::int64_t end, DayState dayState,
                          DaysCounted days, std::int64_t lines) {
  HistoryGain gain{.replaced = begun.replaced};
  gain.mark.readPosition = end + 1;
  gain.mark.fingerprint = fingerprintAt(*begun.log, end);
  gain.mark.dayState = dayState;
  if (begun.restartedForState) gain.mark.stateRecordBefore = begun.stateRecord;
  gain.days = std::move(days);
  gain.bytesRead = std::max<std::int64_t>(0, end - begun.historyStart);
  gain.linesRead = lines;
  return gain;
}

/// Whether the days counted so far are to go to the history now: they are
/// many, and the log's dates go forward, so that each day goes about once.
/// Where many of the days held are none later than the day the log had come
/// to when days were last handed over, the dates go back and forth: handed over often, the same
/// days would be written many times, so that the scan holds twice as many before it looks again.
bool timeToHandOver(BegunNodeScan& begun, const DaysCounted& days, const DayState& now) {
  if (!begun.daysSoFar || days.size() < begun.daysHeld) return false;
  if (begun.latestHandedOver) {
    const auto handedOverBefore = static_cast<std::size_t>(
        std::distance(days.begin(), days.upper_bound(*begun.latestHandedOver)));
    if (handedOverBefore > days.size() / 4) {
      begun.daysHeld *= 2;
      return false;
    }
  }
  // The day the log has come to: a day later than it (lines before the
  // log's first date count on the run's) is no sign of dates going back.
  begun.latestHandedOver = now.day.value_or(days.rbegin()->first);
  return true;
}

/// Hands the days `cut` counted to the history, when it is time.
void handOverDays(BegunNodeScan& begun, DayCut& cut) {
  if (timeToHandOver(begun, cut.days(), cut.state())) begun.daysSoFar(cut.takeDays());
}

/// The nothing-new ending of a node's scan.
NodeScan nothingNew(RunState& state, Console& console, int node, StepScope& steps) {
  steps.enter(step::kNothingNew);
  state.errorPhase = ErrorPhase::kNone;
  statusLine(console, "No new Activity in Log # ", node);
  return NodeScan{};
}

/// The ending of a node's scan whose lines were read to their end.
NodeScan readToTheEnd(RunState& state, Console& console, NodeScan found, StepScope& steps) {
  state.errorPhase = ErrorPhase::kNone;
  steps.enter(step::kSpinnerDone);
  console.moveTo(console.row(), 1);
  found.readLines = true;
  return found;
}

/// The rest of a begun scan in one pass. `turnsShown`: the spinner turned
/// for so many of its first lines already.
NodeScan readInOnePass(const Config& config, RunState& state, BegunNodeScan& begun,
                       const RunTotals& totals, Spinner& spinner, Console& console,
                       std::size_t turnsShown) {
  if (begun.nothingNew) return NodeScan{};
  StepScope steps(step::kPositionLog);
  const int node = begun.node;
  NodeScan found = begun.found;
  NodePosition& position = found.position;
  const std::optional<LogMark>& mark = begun.mark;
  const std::int64_t datStart = begun.stateStart;
  const std::int64_t historyStart = begun.historyStart;
  LimitedInputFile readable(*begun.log, kReadableLimit);
  const LocalLogonClasses localLogons = localLogonClassesOf(config);
  // Nothing of a log that cannot be read to its end counts anywhere.
  found.totals = totals;
  // Without the history every line is TALLIX.DAT's alone.
  constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
  TwoStoreScan both{.stateFrom = datStart,
                    .historyFrom = mark ? historyStart : kNever,
                    .totals = found.totals,
                    .tallies = found.tallies,
                    .days = DayCut(mark ? mark->dayState : DayState{}, begun.runDate)};
  // TALLIX.DAT reads only from its own position. A history behind it (one
  // lost and filled again, one a run could not keep) first reads up to there
  // on its own, with no turn of the spinner: the lines that begin before that
  // position, and the whole of one the position lies in, which TALLIX.DAT
  // counts from its position on.
  std::int64_t historyEnd = historyStart;
  if (mark && historyStart < datStart) {
    LineReader behind(readable, historyStart, LineReader::LastLine::kLeftUnread);
    while (behind.offset() < datStart && !behind.atEnd()) {
      countNextLinesForHistoryBefore(behind, datStart, localLogons, both, steps);
      handOverDays(begun, both.days);
    }
    historyEnd = behind.offset();
    // A line still being written there waits for a later run.
    both.historyFrom = historyEnd >= datStart ? historyEnd : kNever;
  }
  const auto historyGain = [&](std::int64_t end) {
    return historyGainOf(begun, end, both.days.state(), both.days.takeDays(), both.historyLines);
  };

  LineReader reader(readable, datStart, LineReader::LastLine::kLeftUnread);
  steps.enter(step::kEndOfLogTest);
  if (reader.atEnd()) {
    NodeScan nothing = nothingNew(state, console, node, steps);
    // A replaced log with no whole line yet keeps the history's old mark, so
    // that the next run finds it replaced again and TALLIX.DAT reads it from
    // its start then, as the size rule finds a shorter log again.
    if (mark && historyEnd != historyStart) nothing.history = historyGain(historyEnd);
    return nothing;
  }

  // The classifier enters the steps of reading and classifying each block of
  // lines; looking for the next line's end reads the log too.
  auto anotherLine = [&] {
    steps.enter(step::kReadLogLine);
    return !reader.atEnd();
  };
  {
    SpinnerDrawnAtEnd drawn(spinner);
    while (anotherLine()) {
      std::size_t lines = countNextLinesInBoth(reader, localLogons, both, steps);
      handOverDays(begun, both.days);
      const std::size_t shown = std::min(lines, turnsShown);
      turnsShown -= shown;
      spinner.turn(lines - shown);
    }
  }
  // Where the last look left the reader: past the line feed of a line end
  // whose carriage return ended a read, as the history stands, wherever the
  // reads fell.
  position.readPosition = storedOffset(reader.offset() + 1);
  if (!both.startDate.empty()) found.startDate = both.startDate;
  if (mark) {
    if (both.historyFrom != kNever) historyEnd = std::max(historyEnd, reader.offset());
    found.history = historyGain(historyEnd);
  }
  return readToTheEnd(state, console, std::move(found), steps);
}

}  // namespace

NodeScan scanNode(const Config& config, RunState& state, const RunTotals& totals,
                  const NodePosition& stored, int node, Spinner& spinner, Platform& platform,
                  const HistoryLookup* history) {
  BegunNodeScan begun = beginNodeScan(config, state, stored, node, platform, history);
  return readInOnePass(config, state, begun, totals, spinner, platform.console, 0);
}

PieceSetup pieceSetupOf(const Config& config, const BegunNodeScan& begun) {
  return {.localLogons = localLogonClassesOf(config),
          .forHistory = begun.mark.has_value(),
          .dayState = begun.mark ? begun.mark->dayState : DayState{},
          .runDate = begun.runDate,
          .beginsTheNewLines = true};
}

NodeScan finishInPieces(const Config& config, RunState& state, BegunNodeScan& begun,
                        const RunTotals& totals, Spinner& spinner, Console& console,
                        const std::function<std::optional<PieceScan>()>& nextPiece) {
  if (begun.nothingNew) {
    state.errorPhase = ErrorPhase::kNone;
    return NodeScan{};
  }
  if (!begun.readsInPieces())
    return readInOnePass(config, state, begun, totals, spinner, console, 0);
  StepScope steps(step::kPositionLog);
  NodeScan found = begun.found;
  found.totals = totals;
  DaysCounted days;
  PiecesAdded added{found.totals, found.tallies, found.startDate, days};
  DayState dayState = begun.mark ? begun.mark->dayState : DayState{};
  std::int64_t end = begun.stateStart;
  std::int64_t lines = 0;
  bool first = true;
  // Pieces that one pass would not add up alike leave the log to one pass.
  bool alike = true;
  std::size_t turned = 0;
  {
    SpinnerDrawnAtEnd drawn(spinner);
    while (std::optional<PieceScan> piece = nextPiece()) {
      const bool wasFirst = std::exchange(first, false);
      if (!alike) continue;
      if (piece->error) {
        spinner.turn(static_cast<std::size_t>(piece->lines));
        StepScope failed(piece->errorStep);
        std::rethrow_exception(piece->error);
      }
      // The first piece holds the first new line, if any.
      if (wasFirst && piece->lines == 0) return nothingNew(state, console, begun.node, steps);
      alike = addPiece(*piece, added);
      if (!alike) continue;
      if (timeToHandOver(begun, days, piece->dayState)) {
        begun.daysSoFar(days);
        days.clear();
      }
      spinner.turn(static_cast<std::size_t>(piece->lines));
      turned += static_cast<std::size_t>(piece->lines);
      end = piece->end;
      dayState = piece->dayState;
      lines += piece->lines;
    }
  }
  if (!alike) {
    if (begun.dropDaysSoFar) begun.dropDaysSoFar();
    return readInOnePass(config, state, begun, totals, spinner, console, turned);
  }
  found.position.readPosition = storedOffset(end + 1);
  if (begun.mark) found.history = historyGainOf(begun, end, dayState, std::move(days), lines);
  return readToTheEnd(state, console, std::move(found), steps);
}
