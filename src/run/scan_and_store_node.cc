#include "run/scan_and_store_node.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include "console/console_lines.h"
#include "errors/error.h"
#include "errors/step_scope.h"
#include "errors/steps.h"
#include "scan/scan_node.h"

namespace {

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

/// A screen that shows nothing: the history reading the logs again on its
/// own says nothing of each node, and turns no spinner.
class UnseenConsole final : public Console {
 public:
  void clear() override {}
  void moveTo(int, int) override {}
  void write(std::string_view) override {}
  void lineEnd() override {}
  int row() const override { return 1; }
  int column() const override { return 1; }
  void sound(int, int) override {}
  bool animates() const override { return false; }
  void diagnose(std::string_view) override {}
};

/// A TALLIX.DAT that has read past every byte a log can hold, and no length
/// the log could be shorter than: every line is the history's alone.
constexpr NodePosition kTallixDatPastTheEnd{
    .logLength = 0, .readPosition = std::numeric_limits<std::int32_t>::max()};

}  // namespace

bool scanAndStoreNode(const Config& config, RunState& state, StagedStateFile& staged,
                      RunTotals& totals, NodeTable& positions, int node, Spinner& spinner,
                      Platform& platform, RunHistory* history, NodeScans* scans) {
  NodeScan found;
  try {
    found = scans != nullptr ? scans->scan(node, totals, spinner)
                             : scanNode(config, state, totals, positions[node], node, spinner,
                                        platform, history != nullptr ? history->lookup() : nullptr);
  } catch (...) {
    // Nothing of a log that cannot be read to its end counts anywhere.
    if (history != nullptr) history->dropDaysSoFar();
    throw;
  }
  if (history != nullptr) {
    if (found.history) {
      history->store(node, *found.history);
    } else {
      history->dropDaysSoFar();
    }
  }
  if (!found.readLines) return false;
  StepScope steps(step::kStoringStatusLine);
  statusLine(platform.console, "Storing Updated File Info on LOG#", node);
  joinTotals(totals, found.totals, storeNodeRecord(staged, node, found.position, found.tallies));
  positions[node] = found.position;
  if (found.startDate.empty()) return false;
  stampStartDate(staged, platform.clock, found.startDate);
  return true;
}

void readForHistoryAlone(const Config& config, RunState& state, int node, Platform& platform,
                         RunHistory& history, ReplacedLog replaced) {
  // A history not kept has nothing to read for.
  if (history.lookup() == nullptr) return;
  // The history is asked about the log whatever TALLIX.DAT holds of it.
  HistoryLookup everyLog = *history.lookup();
  everyLog.everyLog = true;
  UnseenConsole silent;
  Platform quiet{.console = silent, .clock = platform.clock, .files = platform.files};
  Spinner spinner(silent);
  try {
    const NodeScan found =
        scanNode(config, state, RunTotals{}, kTallixDatPastTheEnd, node, spinner, quiet, &everyLog);
    if (found.history && !(found.history->replaced && replaced == ReplacedLog::kLeft)) {
      history.store(node, *found.history);
    } else {
      history.dropDaysSoFar();
    }
  } catch (const Error&) {
    history.dropDaysSoFar();
    // A log missing has nothing for the history; one that cannot be read
    // costs it the unread lines: a reset takes the log with them, a history
    // begun anew reads them in a later run. The scan reported the log.
  }
  state.errorPhase = ErrorPhase::kNone;
}
