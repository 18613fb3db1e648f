#pragma once

#include <cstddef>
#include <deque>
#include <exception>
#include <future>
#include <optional>

#include "config/config.h"
#include "console/console_recording.h"
#include "platform/platform.h"
#include "records/records.h"
#include "run/run_history.h"
#include "scan/piece_workers.h"
#include "scan/scan_node.h"
#include "scan/spinner.h"

/// The scans of a run's nodes with several threads, each node's giving what
/// `scanNode` gives on one, bit for bit, line for line: the console shows
/// every node's lines in node order, the errors come at the node and step
/// they would, and the history hears of the logs in node order.
///
/// While the run stores one node, the scans of the next ones are begun ahead
/// (their status lines kept in a `ConsoleRecording` until their turn, the
/// history's marks read as they stand), and the new lines of each log are
/// counted in pieces (`scanPiece`) by the workers. A node whose scan cannot be
/// begun ahead (the history is to be opened, or asked more than a read; a
/// history behind TALLIX.DAT) is scanned at its turn as on one thread, and no
/// scan is begun beyond it before then; so is one begun ahead whose ground
/// changed before its turn (the history opened, failed or begun anew; the
/// cursor not where it was taken to be).
class NodeScans {
 public:
  NodeScans(const Config& config, RunState& state, Platform& platform, RunHistory* history,
            const NodeTable& stored, int firstNode, int lastNode, int jobs);
  NodeScans(const NodeScans&) = delete;
  NodeScans& operator=(const NodeScans&) = delete;

  /// The scan of `node`, the one after the last one asked for, as `scanNode`
  /// gives it with `totals` and `spinner`.
  NodeScan scan(int node, const RunTotals& totals, Spinner& spinner);

 private:
  /// A node's scan begun ahead of its turn.
  struct Ahead {
    Ahead(int number, bool animates) : node(number), said(animates) {}
    int node;
    ConsoleRecording said;
    /// To be scanned at its turn as on one thread.
    bool inTurn = false;
    std::optional<BegunNodeScan> begun;
    /// The error that ended the scan's beginning, its step and phase.
    std::exception_ptr error;
    int errorStep = 0;
    ErrorPhase errorPhase = ErrorPhase::kNone;
    /// What the history was when the scan began, and whether it was asked.
    int historyChanges = 0;
    bool asked = false;
    /// The pieces given to the workers, in order, and where the next begins.
    std::deque<std::future<PieceScan>> pieces;
    std::int64_t nextPiece = 0;
    bool allGiven = true;
    /// A piece held many days: the rest of the log goes as one piece.
    bool manyDays = false;
  };

  /// Begins scans and gives pieces to the workers until enough are given.
  void keepBusy();
  void beginAhead(int node);
  void giveNextPiece(Ahead& ahead);
  std::optional<PieceScan> takeNextPiece(Ahead& ahead);
  /// The rest of the scan begun in `ahead`, the first of `ahead_`, which
  /// goes with it.
  NodeScan read(Ahead& ahead, const RunTotals& totals, Spinner& spinner);
  /// Waits for the pieces of `ahead` still being counted.
  void waitForPieces(Ahead& ahead);

  const Config& config_;
  RunState& state_;
  Platform& platform_;
  RunHistory* history_;
  const NodeTable& stored_;
  int lastNode_;
  int nextToBegin_;
  std::size_t piecesGiven_ = 0;
  std::size_t workerThreads_;
  std::size_t mostPieces_;
  std::size_t mostPiecesEver_;
  std::size_t mostAhead_;
  std::deque<Ahead> ahead_;
  // Last, so that it goes first: no piece is counted once its log is closed.
  PieceWorkers workers_;
};
