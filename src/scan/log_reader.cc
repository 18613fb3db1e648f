#include "scan/log_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>

#include "platform/files.h"
#include "records/file_names.h"
#include "report/console_lines.h"
#include "scan/block_classifier.h"
#include "scan/classifier.h"
#include "scan/spinner.h"
#include "text/limited_input_file.h"
#include "text/line_reader.h"
#include "state/state_file.h"

namespace {

/// Positions are stored as signed 32-bit numbers, 1-based: nothing is read
/// past the last byte whose following position can still be stored, or it
/// would be read, and counted, again.
constexpr std::int64_t kReadableLimit = std::numeric_limits<std::int32_t>::max() - 1;

/// The state file holds positions and lengths as signed 32-bit numbers; a log
/// beyond them is held at the largest rather than wrapped into a negative.
std::int32_t storedOffset(std::int64_t value) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

template <std::size_t N>
std::array<float, N> sum(const std::array<float, N>& a, const std::array<float, N>& b) {
  std::array<float, N> result;
  for (std::size_t i = 0; i < N; ++i) result[i] = a[i] + b[i];
  return result;
}

/// Once a node's log has been read to its end, what it added joins the run's
/// totals: the counts as the node's record could hold them, and the counters
/// and the date range as the classifier left them.
void joinTotals(RunTotals& totals, RunTotals& scanned, const NodeTallies& storedGrowth) {
  scanned.speed = sum(totals.speed, storedGrowth.speed);
  scanned.weekday = sum(totals.weekday, storedGrowth.weekday);
  scanned.hour = sum(totals.hour, storedGrowth.hour);
  totals = std::move(scanned);
}

}  // namespace

bool scanNode(const Config& config, RunState& state, RunTotals& totals, NodeTable& positions,
              int node, Platform& platform) {
  Console& console = platform.console;
  state.step = 53;
  statusLine(console, "Reading Data for log ", node);
  state.step = 54;
  const std::string name = logFileName(config, node);

  state.step = 55;
  state.errorPhase = ErrorPhase::kOpeningLog;
  const std::unique_ptr<InputFile> log = platform.files.openLog(name);
  state.errorPhase = ErrorPhase::kReadingLog;

  state.step = 56;
  // The node's table entry changes only once its log has been read to the end.
  NodePosition position = positions[node];
  const std::int32_t oldLength = position.logLength;
  const std::int64_t length = log->length();
  position.logLength = storedOffset(length);
  if (length > kReadableLimit) {
    statusLine(console, "*** Log #", node, false);
    printText(console, "is past 2 GiB: the rest waits for a /RB backup");
    endLine(console);
  }

  state.step = 57;
  // A new log is known only by being shorter than the last one.
  if (position.logLength < oldLength) {
    position.readPosition = 1;
    statusLine(console, "*** Found NEW Activity Log for Node #", node, false);
  }

  state.step = 58;
  // Position p resumes at the byte p itself; 0 or less reads from the start.
  const std::int64_t start = position.readPosition >= 1 ? position.readPosition - 1 : 0;
  LimitedInputFile readable(*log, kReadableLimit);
  LineReader reader(readable, start, LineReader::LastLine::kLeftUnread);

  state.step = 60;
  if (reader.atEnd()) {
    state.step = 62;
    state.errorPhase = ErrorPhase::kNone;
    statusLine(console, "No new Activity in Log # ", node);
    return false;
  }

  const LocalLogonClasses localLogons = localLogonClassesOf(config);
  // Nothing of a log that cannot be read to its end counts anywhere.
  RunTotals scanned = totals;
  NodeTallies tallies;
  std::string startDate;
  // Looking for the next line's end reads the log too: it is part of step 64.
  auto anotherLine = [&] {
    state.step = 64;
    return !reader.atEnd();
  };
  Spinner spinner(state, console);
  while (anotherLine()) {
    const ClassifiedLines done =
        classifyNextLines(reader, localLogons, scanned, tallies, state.step);
    position.readPosition = storedOffset(reader.offset() + 1);
    if (done.beganDateRange) {
      state.step = 66;
      if (std::string date = startDateOf(scanned.fromDate); !date.empty()) startDate = date;
    }
    spinner.turn(done.lines);
  }
  spinner.draw();
  state.errorPhase = ErrorPhase::kNone;

  state.step = 70;
  console.moveTo(console.row(), 1);
  state.step = 72;
  statusLine(console, "Storing Updated File Info on LOG#", node);
  state.step = 77;
  joinTotals(totals, scanned, storeNodeRecord(state, node, position, tallies));
  positions[node] = position;
  if (startDate.empty()) return false;
  stampStartDate(state, platform.clock, startDate);
  return true;
}
