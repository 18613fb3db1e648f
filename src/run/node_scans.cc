#include "run/node_scans.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "errors/step_scope.h"
#include "scan/log_pieces.h"

namespace {

/// A log's new lines are cut into pieces of about this many bytes: enough
/// for the cost of a piece to vanish in its counting, few enough that the
/// pieces of one log keep every worker busy.
constexpr std::int64_t kPieceBytes = std::int64_t{4} << 20;
/// A piece that holds this many days is of a log whose dates go back and
/// forth: its pieces would each hold most of the log's days, for the run's
/// own thread to add up day by day, so the rest of the log goes as one.
constexpr std::size_t kManyDays = 2048;

/// The history was asked more than a read of it: the scan waits for its turn.
struct NotAheadOfItsTurn {};

}  // namespace

NodeScans::NodeScans(const Config& config, RunState& state, Platform& platform, RunHistory* history,
                     const NodeTable& stored, int firstNode, int lastNode, int jobs)
    : config_(config),
      state_(state),
      platform_(platform),
      history_(history),
      stored_(stored),
      lastNode_(lastNode),
      nextToBegin_(firstNode),
      // The run's own thread merges what the workers count, some tenth of a
      // scan's work: it takes a core of every eight from them.
      workerThreads_(static_cast<std::size_t>(std::max(jobs - jobs / 8, 1))),
      mostPieces_(workerThreads_ + 1),
      mostPiecesEver_(4 * static_cast<std::size_t>(jobs) + 4),
      mostAhead_(4 * static_cast<std::size_t>(jobs) + 8),
      workers_(static_cast<int>(workerThreads_)) {}

void NodeScans::beginAhead(int node) {
  Ahead& ahead = ahead_.emplace_back(node, platform_.console.animates());
  // The scan begun ahead leaves the run's state and step as they were.
  RunState state = state_;
  StepScope around(stepInProgress());
  Platform recorded{.console = ahead.said, .clock = platform_.clock, .files = platform_.files};
  const HistoryLookup* lookup = history_ != nullptr ? history_->lookup() : nullptr;
  HistoryLookup peeking;
  if (history_ != nullptr) ahead.historyChanges = history_->changes();
  if (lookup != nullptr) {
    peeking = *lookup;
    peeking.markOf = [this, &ahead](int asked) -> std::optional<LogMark> {
      std::optional<LogMark> mark = history_->peekMark(asked);
      if (!mark) throw NotAheadOfItsTurn{};
      ahead.asked = true;
      return mark;
    };
  }
  try {
    ahead.begun = beginNodeScan(config_, state, stored_[static_cast<std::size_t>(node)], node,
                                recorded, lookup != nullptr ? &peeking : nullptr);
    if (ahead.begun->nothingNew) {
      // Said so already.
    } else if (!ahead.begun->readsInPieces()) {
      ahead.inTurn = true;
    } else {
      ahead.nextPiece = ahead.begun->stateStart;
      ahead.allGiven = false;
    }
  } catch (const NotAheadOfItsTurn&) {
    ahead.inTurn = true;
  } catch (...) {
    ahead.error = std::current_exception();
    ahead.errorStep = stepInProgress();
    ahead.errorPhase = state.errorPhase;
  }
}

void NodeScans::giveNextPiece(Ahead& ahead) {
  BegunNodeScan& begun = *ahead.begun;
  const std::int64_t begin = ahead.nextPiece;
  const std::int64_t readable = std::min(begun.length, kReadableLimit);
  std::optional<std::int64_t> next;
  if (!ahead.manyDays && readable - begin > 2 * kPieceBytes) {
    next = nextPieceStart(*begun.log, begin + kPieceBytes, readable, begun.runDate);
  }
  PieceSetup setup = pieceSetupOf(config_, begun);
  setup.beginsTheNewLines = begin == begun.stateStart;
  // A piece but the first begins where the day rule's state is its own.
  if (!setup.beginsTheNewLines) setup.dayState = DayState{};
  ahead.pieces.push_back(workers_.count(*begun.log, begin, next.value_or(kReadableLimit), setup));
  ++piecesGiven_;
  if (next) {
    ahead.nextPiece = *next;
  } else {
    ahead.allGiven = true;
  }
}

void NodeScans::keepBusy() {
  while (piecesGiven_ < mostPieces_) {
    if (!ahead_.empty() && !ahead_.back().allGiven) {
      giveNextPiece(ahead_.back());
      continue;
    }
    // Nothing is begun beyond a scan that waits for its turn: its turn may
    // change what the history says.
    if (nextToBegin_ > lastNode_ || ahead_.size() >= mostAhead_ ||
        (!ahead_.empty() && ahead_.back().inTurn)) {
      return;
    }
    beginAhead(nextToBegin_++);
  }
}

std::optional<PieceScan> NodeScans::takeNextPiece(Ahead& ahead) {
  for (;;) {
    if (!ahead.pieces.empty()) {
      std::future<PieceScan> piece = std::move(ahead.pieces.front());
      ahead.pieces.pop_front();
      --piecesGiven_;
      keepBusy();
      PieceScan counted = piece.get();
      // The pieces given at once grow with each piece of a few days: each one
      // waiting for its turn holds its days.
      if (counted.days.size() >= kManyDays) {
        ahead.manyDays = true;
      } else if (mostPieces_ < mostPiecesEver_) {
        ++mostPieces_;
      }
      return counted;
    }
    if (ahead.allGiven) return std::nullopt;
    giveNextPiece(ahead);
  }
}

void NodeScans::waitForPieces(Ahead& ahead) {
  for (std::future<PieceScan>& piece : ahead.pieces) {
    piece.wait();
    --piecesGiven_;
  }
  ahead.pieces.clear();
  ahead.allGiven = true;
}

NodeScan NodeScans::scan(int node, const RunTotals& totals, Spinner& spinner) {
  keepBusy();
  Console& console = platform_.console;
  const bool aheadOfItsTurn = !ahead_.empty() && ahead_.front().node == node;
  // A scan begun on other ground than its turn's is begun again at its turn,
  // as one thread begins it; its log is still read in pieces.
  if (!aheadOfItsTurn || ahead_.front().inTurn || !ahead_.front().said.followed() ||
      console.column() != 1 ||
      (history_ != nullptr && history_->changes() != ahead_.front().historyChanges)) {
    if (aheadOfItsTurn) {
      waitForPieces(ahead_.front());
      ahead_.pop_front();
    }
    if (nextToBegin_ <= node) nextToBegin_ = node + 1;
    BegunNodeScan begun =
        beginNodeScan(config_, state_, stored_[static_cast<std::size_t>(node)], node, platform_,
                      history_ != nullptr ? history_->lookup() : nullptr);
    Ahead& inTurn = ahead_.emplace_front(node, console.animates());
    inTurn.begun = std::move(begun);
    if (inTurn.begun->readsInPieces()) {
      inTurn.nextPiece = inTurn.begun->stateStart;
      inTurn.allGiven = false;
    }
    return read(inTurn, totals, spinner);
  }
  Ahead& ahead = ahead_.front();
  ahead.said.replay(console);
  if (ahead.asked) history_->noteAsked(node);
  if (ahead.error) {
    const std::exception_ptr error = ahead.error;
    const int step = ahead.errorStep;
    state_.errorPhase = ahead.errorPhase;
    ahead_.pop_front();
    StepScope failed(step);
    std::rethrow_exception(error);
  }
  state_.errorPhase = ErrorPhase::kReadingLog;
  return read(ahead, totals, spinner);
}

NodeScan NodeScans::read(Ahead& ahead, const RunTotals& totals, Spinner& spinner) {
  // Whatever the end, the node's pieces are done with before its log goes.
  struct Done {
    NodeScans& scans;
    ~Done() {
      scans.waitForPieces(scans.ahead_.front());
      scans.ahead_.pop_front();
    }
  } done{*this};
  return finishInPieces(config_, state_, *ahead.begun, totals, spinner, platform_.console,
                        [&] { return takeNextPiece(ahead); });
}
