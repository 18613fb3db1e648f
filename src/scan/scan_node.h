#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "config/config.h"
#include "days/log_mark.h"
#include "platform/platform.h"
#include "records/records.h"
#include "scan/day_split.h"
#include "scan/piece_scan.h"
#include "scan/spinner.h"

/// Positions are stored as signed 32-bit numbers, 1-based: nothing of a log
/// is read past the last byte whose following position can still be stored,
/// or it would be read, and counted, again.
inline constexpr std::int64_t kReadableLimit = std::numeric_limits<std::int32_t>::max() - 1;

/// The history's side of a node's scan.
struct HistoryLookup {
  /// The history's mark of node's log, asked for only when the log has new
  /// bytes or another length than TALLIX.DAT recorded (a fingerprint to
  /// check); nothing when the history is not kept this run.
  std::function<std::optional<LogMark>(int node)> markOf;
  /// Takes days of node's log that its scan counted before reading the log
  /// to its end (for the gain, with the rest), so that the scan holds a few
  /// hundred days at most.
  std::function<void(int node, const DaysCounted& days)> addDaysSoFar = {};
  /// Forgets the days handed over so far: the log is counted again.
  std::function<void()> dropDaysSoFar = {};
  /// Every log is to be read for the history, whatever TALLIX.DAT says: one
  /// begun anew is filled from every log's first byte.
  bool everyLog = false;
  /// The date of the run: no day of the history is later.
  Day runDate;
  /// The digest of each node's record in TALLIX.DAT as the run found it
  /// (`nodeRecordDigest`), for the marks' `stateRecordBefore`.
  std::array<std::uint64_t, kMaxNodes + 1> stateRecords{};
};

/// What the history gains from a node's scan.
struct HistoryGain {
  /// The log no longer holds what the history read: it was replaced, and
  /// the history read it from its first byte.
  bool replaced = false;
  LogMark mark = {};
  DaysCounted days = {};
  std::int64_t bytesRead = 0;
  std::int64_t linesRead = 0;
};

/// What the scan of one node's log found, for the run to store.
struct NodeScan {
  /// Lines were read to the log's end: only then does anything of it count,
  /// and the rest of this record is to be stored.
  bool readLines = false;
  /// Where the log stands now: its length when opened, and the position of
  /// the first byte not read.
  NodePosition position;
  /// The node's counts, to be added to its record.
  NodeTallies tallies;
  /// The run's totals with the log's counters and date range added; its
  /// counts join them once the node's record says what it could hold.
  RunTotals totals;
  /// The start of the statistics (mm-dd-yyyy) that a line of the log began;
  /// empty when none did.
  std::string startDate;
  /// What the history gains, when it was asked for.
  std::optional<HistoryGain> history;
};

/// Reads what node `node`'s log gained since `stored`, the position its
/// record holds, and classifies every new line onto a copy of `totals`,
/// with its console status lines and the spinner's turns. A log that cannot
/// be opened throws while `state.errorPhase` is kOpeningLog, one that cannot
/// be read while it is kReadingLog; either way nothing of it counts. With
/// `history`, the log is read from the lower of the two stores' positions and
/// each line counts in the stores it is at or past. TALLIX.DAT, its record,
/// the spinner and the console see the log as they would without the history,
/// but for a log that the history finds replaced where the size rule cannot:
/// that one says so, and TALLIX.DAT reads it from its start when its position
/// lay within what the history had read.
NodeScan scanNode(const Config& config, RunState& state, const RunTotals& totals,
                  const NodePosition& stored, int node, Spinner& spinner, Platform& platform,
                  const HistoryLookup* history = nullptr);

/// A node's scan begun (`beginNodeScan`): its status lines shown, its log
/// open, what TALLIX.DAT and the history make of it decided; its new lines
/// are still to be read.
struct BegunNodeScan {
  int node = 0;
  /// A look at the log found nothing new, and the status lines said so: the
  /// scan is over, with nothing to store, and no log was opened.
  bool nothingNew = false;
  std::unique_ptr<InputFile> log;
  /// The scan's result so far: the log's position as it now stands.
  NodeScan found;
  /// The history's mark, when the history is kept: an empty one where the
  /// log was replaced.
  std::optional<LogMark> mark;
  bool replaced = false;
  /// TALLIX.DAT reads the log from its start on the history's word.
  bool restartedForState = false;
  /// The record of the node in TALLIX.DAT as the run found it.
  std::uint64_t stateRecord = 0;
  Day runDate;
  /// Takes the days counted so far, where the history is kept.
  std::function<void(const DaysCounted& days)> daysSoFar;
  std::function<void()> dropDaysSoFar;
  /// The days the scan holds before it hands them over, and the day the log
  /// had come to when it last handed them over.
  std::size_t daysHeld = 1024;
  std::optional<Day> latestHandedOver;
  /// The log's length when it was opened.
  std::int64_t length = 0;
  /// The 0-based offsets each store reads from.
  std::int64_t stateStart = 0;
  std::int64_t historyStart = 0;

  /// Both stores read the new lines from one place (or TALLIX.DAT alone
  /// does), so that they may be read in pieces.
  bool readsInPieces() const { return !nothingNew && (!mark || historyStart == stateStart); }
};

/// The first part of `scanNode`, up to the reading of the new lines; throws
/// as `scanNode` does while the log is opened.
BegunNodeScan beginNodeScan(const Config& config, RunState& state, const NodePosition& stored,
                            int node, Platform& platform, const HistoryLookup* history = nullptr);

/// The rest of `scanNode` for a begun scan. One whose log is read in pieces
/// (`readsInPieces`) takes the pieces of its new lines from `stateStart` on
/// from `nextPiece` in order, counted already (an empty one: there are no
/// more); where they cannot give what one pass gives, and for any other
/// scan, the log is read in one pass. A piece that failed throws its error,
/// at its step.
NodeScan finishInPieces(const Config& config, RunState& state, BegunNodeScan& begun,
                        const RunTotals& totals, Spinner& spinner, Console& console,
                        const std::function<std::optional<PieceScan>()>& nextPiece);

/// How a begun scan's pieces are to be counted.
PieceSetup pieceSetupOf(const Config& config, const BegunNodeScan& begun);
