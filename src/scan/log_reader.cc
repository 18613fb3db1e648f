#include "scan/log_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>

#include "errors/step_scope.h"
#include "errors/steps.h"
#include "platform/files.h"
#include "records/file_names.h"
#include "report/console_lines.h"
#include "scan/block_classifier.h"
#include "scan/classifier.h"
#include "scan/spinner.h"
#include "text/limited_input_file.h"
#include "text/line_reader.h"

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

}  // namespace

NodeScan scanNode(const Config& config, RunState& state, const RunTotals& totals,
                  const NodePosition& stored, int node, Spinner& spinner, Platform& platform) {
  Console& console = platform.console;
  StepScope steps(step::kNodeStatusLine);
  statusLine(console, "Reading Data for log ", node);
  steps.enter(step::kLogName);
  const std::string name = logFileName(config, node);

  steps.enter(step::kOpenLog);
  state.errorPhase = ErrorPhase::kOpeningLog;
  const std::unique_ptr<InputFile> log = platform.files.openLog(name);
  state.errorPhase = ErrorPhase::kReadingLog;

  steps.enter(step::kLogLength);
  NodeScan found;
  NodePosition& position = found.position;
  position = stored;
  const std::int64_t length = log->length();
  position.logLength = storedOffset(length);
  if (length > kReadableLimit) {
    statusLine(console, "*** Log #", node, false);
    printText(console, "is past 2 GiB: the rest waits for a /RB backup");
    endLine(console);
  }

  steps.enter(step::kNewLogTest);
  // A new log is known only by being shorter than the last one.
  if (position.logLength < stored.logLength) {
    position.readPosition = 1;
    statusLine(console, "*** Found NEW Activity Log for Node #", node, false);
  }

  steps.enter(step::kPositionLog);
  // Position p resumes at the byte p itself; 0 or less reads from the start.
  const std::int64_t start = position.readPosition >= 1 ? position.readPosition - 1 : 0;
  LimitedInputFile readable(*log, kReadableLimit);
  LineReader reader(readable, start, LineReader::LastLine::kLeftUnread);

  steps.enter(step::kEndOfLogTest);
  if (reader.atEnd()) {
    steps.enter(step::kNothingNew);
    state.errorPhase = ErrorPhase::kNone;
    statusLine(console, "No new Activity in Log # ", node);
    return {};
  }

  const LocalLogonClasses localLogons = localLogonClassesOf(config);
  // Nothing of a log that cannot be read to its end counts anywhere.
  found.totals = totals;
  // The classifier enters the steps of reading and classifying each block of
  // lines; looking for the next line's end reads the log too.
  auto anotherLine = [&] {
    steps.enter(step::kReadLogLine);
    return !reader.atEnd();
  };
  {
    SpinnerDrawnAtEnd drawn(spinner);
    while (anotherLine()) {
      const ClassifiedLines done =
          classifyNextLines(reader, localLogons, found.totals, found.tallies, steps);
      position.readPosition = storedOffset(reader.offset() + 1);
      if (done.beganDateRange) {
        steps.enter(step::kStartDateOfLine);
        if (std::string date = startDateOf(found.totals.fromDate); !date.empty()) {
          found.startDate = date;
        }
      }
      spinner.turn(done.lines);
    }
  }
  state.errorPhase = ErrorPhase::kNone;

  steps.enter(step::kSpinnerDone);
  console.moveTo(console.row(), 1);
  found.readLines = true;
  return found;
}
