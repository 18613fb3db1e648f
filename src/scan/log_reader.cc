#include "scan/log_reader.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/files.h"
#include "records/file_names.h"
#include "report/console_lines.h"
#include "scan/classifier.h"
#include "text/line_reader.h"
#include "state/state_file.h"

namespace {

/// The state file holds positions and lengths as signed 32-bit numbers; a log
/// beyond them is held at the largest rather than wrapped into a negative.
std::int32_t storedOffset(std::int64_t value) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

/// Turns the spinner once in the cursor's column and leaves the cursor one
/// column to the left, so that it eats a message that stays on its line from
/// the end.
void turnSpinner(RunState& state, Console& console) {
  static constexpr std::string_view kSpinner = "|\\-/";
  state.spinnerIndex = state.spinnerIndex % 4 + 1;
  if (!console.animates()) return;
  const int row = console.row();
  const int column = console.column();
  console.moveTo(row, column);
  console.write(kSpinner.substr(state.spinnerIndex - 1, 1));
  console.moveTo(row, std::max(column - 1, 1));
}

}  // namespace

void scanNode(const Config& config, RunState& state, RunTotals& totals, NodeTable& positions,
              int node, Console& console, Clock& clock) {
  state.step = 53;
  statusLine(console, "Reading Data for log ", node);
  state.step = 54;
  const std::string name = logFileName(config, node);

  state.step = 55;
  state.errorPhase = ErrorPhase::kOpeningLog;
  InputFile log(name);
  state.errorPhase = ErrorPhase::kNone;

  state.step = 56;
  NodePosition& stored = positions[node];
  const std::int32_t oldLength = stored.logLength;
  std::int32_t position = stored.readPosition;
  stored.logLength = storedOffset(log.length());

  state.step = 57;
  // A new log is known only by being shorter than the last one.
  if (stored.logLength < oldLength) {
    stored.readPosition = position = 1;
    statusLine(console, "*** Found NEW Activity Log for Node #", node, false);
  }

  state.step = 58;
  // Position p resumes at the byte p itself; 0 or less reads from the start.
  const std::int64_t start = position >= 1 ? position - 1 : 0;
  LineReader reader(log, start, LineReader::LastLine::kLeftUnread);

  state.step = 60;
  if (reader.atEnd()) {
    state.step = 62;
    statusLine(console, "No new Activity in Log # ", node);
    log.close();
    return;
  }

  const LocalLogonClasses localLogons = localLogonClassesOf(config);
  NodeTallies tallies;
  do {
    state.step = 64;
    const std::string_view line = reader.readLine();
    stored.readPosition = storedOffset(reader.offset() + 1);
    state.step = 65;
    if (classifyLine(line, localLogons, totals, tallies)) {
      state.step = 66;
      const std::string startDate = startDateOf(totals.fromDate);
      if (!startDate.empty()) stampStartDate(config, state, clock, startDate);
    }
    turnSpinner(state, console);
    state.step = 64;
  } while (!reader.atEnd());

  state.step = 70;
  log.close();
  console.moveTo(console.row(), 1);
  state.step = 72;
  statusLine(console, "Storing Updated File Info on LOG#", node);
  // The tallies are this node's alone; the next node begins with its own.
  storeNodeRecord(config, state, node, positions, tallies);
}
