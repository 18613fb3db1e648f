#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/records.h"
#include "scan/classifier.h"
#include "scan/line_counts.h"
#include "scan/line_kinds.h"

// What the two ways of finding a line's texts share: the plain one of
// `classifyLine` and the block-wise one of `classifyLines`. Both gather the
// same `LineTexts`, count the line's hour and run texts, and hand the rest to
// `addPlacedTexts`.

/// The texts a line contains, gathered in one pass.
struct LineTexts {
  std::uint32_t speeds = 0;    ///< bit i: the i-th connect text ("at 300 bps on" first)
  std::uint32_t weekdays = 0;  ///< bit d: the weekday text of day d (0: Sunday)
  /// Where the text after the first "bps on " begins, or npos.
  std::size_t dateField = std::string_view::npos;
  /// Where the first "Time Logged: " begins, or npos.
  std::size_t timeLogged = std::string_view::npos;
  /// The kinds whose text the line holds (the kinds whose place matters may
  /// be noted here too).
  KindSet anywhere = 0;
};

/// Whether `texts` notes `kind` in `LineTexts::anywhere`: 0 or 1, to add.
inline std::uint32_t holds(const LineTexts& texts, std::size_t kind) {
  return texts.anywhere >> kind & 1;
}

/// Counts the counters of `found`: one each, wherever its text stands.
template <typename Counts>
void countRunTexts(const LineTexts& found, Counts& counts) {
  countRunOnes(counts, found.anywhere & kCounterKinds);
}

/// Notes the connect text and the weekday text around the "bps on" at index
/// `mark` of `line`, and the date field after the first one. Called for every
/// "bps on" of the line, in order.
void noteConnectMark(std::string_view line, std::size_t mark, LineTexts& found);

/// Notes where the text of `kind`, a connect mark or the time logged, begins
/// in `line`: at `begin`, after those of its kind before it.
inline void notePlacedText(std::string_view line, std::size_t kind, std::size_t begin,
                           LineTexts& found) {
  if (kind == kConnectKind) {
    noteConnectMark(line, begin, found);
  } else if (found.timeLogged == std::string_view::npos) {
    found.timeLogged = begin;
  }
}

/// Adds what `line`, holding the texts `found`, contributes beyond its hour
/// and its run texts: its minutes and the start of the date range to
/// `totals`, its speed, local logon and weekday counts and the end of the
/// date range to `counts` (for `addCounts`). The result is that of
/// `classifyLine`.
bool addPlacedTexts(std::string_view line, const LineTexts& found,
                    const LocalLogonClasses& localLogons, RunTotals& totals, LineCounts& counts);
