#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "days/day.h"
#include "days/day_counts.h"
#include "days/day_rule.h"
#include "platform/files.h"
#include "records/records.h"
#include "scan/classifier.h"

// A log's new lines counted in pieces, by several threads at once, with the
// same results as one pass: each piece is counted from nothing, and the
// pieces are added to the run's totals in order. The ones of a piece are
// whole numbers, exact in its single-precision totals below 2^24; its
// minutes, which single precision adds inexactly, are kept in order and
// added one by one; the date range, which the first connect line after a
// reset begins, is counted as if none had begun, and taken only where none
// had; the days are the day rule's from a place where its state is known
// (log_pieces.h).

/// How a piece is counted.
struct PieceSetup {
  LocalLogonClasses localLogons;
  /// The history counts the piece's lines too, every one of them, by the day
  /// rule from `dayState` (the state before the piece's first line; one that
  /// begins where the rule's state is the same whatever came before may
  /// begin from any).
  bool forHistory = false;
  DayState dayState;
  Day runDate;
  /// The piece holds a node's first new line: it is read at the steps of
  /// the node's scan that look for one.
  bool beginsTheNewLines = false;
};

/// What a piece's lines added, counted from nothing.
struct PieceScan {
  /// The ones as whole numbers, the date range as the piece's lines moved
  /// it from one not begun (`kNoDateField` where they did not).
  RunTotals totals;
  NodeTallies tallies;
  /// Every minutes value the lines brought, in order.
  std::vector<float> minutes;
  /// The start of the statistics the latest line that began the date range
  /// gave; empty when none did.
  std::string startDate;
  /// The history's side: the days of the lines, and the day rule's state
  /// past the last one.
  DaysCounted days;
  DayState dayState;
  std::int64_t lines = 0;
  /// The 0-based offset of the first byte not read: the piece's end, or, at
  /// the log's end, the start of a line still being written.
  std::int64_t end = 0;
  /// The error that stopped the reading, and the step it stopped at: then
  /// nothing of the piece counts.
  std::exception_ptr error;
  int errorStep = 0;
};

/// A date field no line holds: a line ends at its carriage return.
inline constexpr std::string_view kNoDateField = "\r";

/// Counts the whole lines of `log` from the 0-based line start `begin` up to
/// `end` (a line start of log_pieces.h, or the end of what may be read), on
/// any thread: the log is read at offsets only. A failed read is kept in the
/// result, not thrown.
PieceScan scanPiece(InputFile& log, std::int64_t begin, std::int64_t end, const PieceSetup& setup);

/// What a log's pieces, added in order, add up to: the node's counts and the
/// run's totals as one pass gives them.
struct PiecesAdded {
  RunTotals& totals;
  NodeTallies& tallies;
  /// The start of the statistics the latest line that began the date range
  /// gave; left as it is where no line did.
  std::string& startDate;
  DaysCounted& days;
};

/// Adds `piece` to `added`. False where the piece's counts cannot be those of
/// one pass (a piece of 2^24 lines or more; minutes whose sum passes the
/// largest single in one count and not the other): then the log is to be
/// counted in one pass, and `added` is spoiled.
bool addPiece(const PieceScan& piece, PiecesAdded& added);
