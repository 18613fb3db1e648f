#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "days/day_counts.h"
#include "days/day_rule.h"
#include "scan/activity_hour.h"
#include "scan/line_counts.h"
#include "scan/line_texts.h"

/// What the day rule makes of a line for the walk over a block: whether the
/// line begins lines of another day than those before it, and the last stamp
/// past it, which the walk hands to the next call.
struct LineCut {
  bool cuts;
  int lastStamp;
};

/// The day rule as the block classifier walks a log's lines for the history:
/// asked at every line before it is counted whether the line begins another
/// day, and handed the counts of each run of lines of one day. The day can
/// change only at a connect line or at a stamp earlier than the one before,
/// so the common line costs a stamp read and a compare.
///
/// The walk keeps the last stamp, which every line may move, in a variable
/// of its own: one the compiler holds in a register, as it could not a member
/// that the walk's stores of counts might change. It begins as `lastStamp()`,
/// goes through `cutAt` line by line, and ends in `counted`, each of which
/// takes it as a value and gives back the one past the line.
class DayCut {
 public:
  /// For the block classifier's walk: a line may begin another day.
  static constexpr bool kMayCut = true;

  DayCut(const DayState& state, Day runDate);

  /// The last stamp before the lines that come next.
  int lastStamp() const { return lastStamp_; }

  /// Whether `line`, holding `texts`, begins lines of another day than those
  /// before it, by its time stamp `stamp` (`lineHead`) after the last one
  /// `lastStamp` and, when `mayConnect` (it holds a text that needs more, as a
  /// connect line does), its date field; and the last stamp past it. The
  /// counts handed to `counted` next are of the day before the cut, the lines
  /// after it of the new one. The rule moves past the line either way. A line
  /// asked about again right after it began another day, with the last stamp
  /// given back then, does not cut: it moved nothing the first time that it
  /// would move again.
  [[gnu::always_inline]] LineCut cutAt(std::string_view line, int stamp, int lastStamp,
                                       const LineTexts& texts, bool mayConnect) {
    // No stamp is later than every stamp: a line without one is never
    // earlier, a stamp after none always is, and the whole rule reads it.
    if (stamp < lastStamp) [[unlikely]] {
      return {moves(line, stamp, lastStamp, texts.dateField), stamp};
    }
    lastStamp = stamp != kNoStamp ? stamp : lastStamp;
    if (!mayConnect || texts.dateField == std::string_view::npos) return {false, lastStamp};
    // Calls of one day follow each other: the field the day was set by sets
    // it again.
    if (dayIsFieldDate_ && sameField(line, texts.dateField)) return {false, lastStamp};
    return {moves(line, kNoStamp, lastStamp, texts.dateField), lastStamp};
  }

  /// The counts of a run of lines, and the last stamp past them.
  void counted(const LineCounts& counts, int lastStamp);
  /// The same for a run of lines that held no text but counters: each one's
  /// set of counters (`runTexts`) and hour (`hours`; `kNoActivityHour` or
  /// more for none), which is all `counted` would have been given of them.
  void countedLines(std::span<const KindSet> runTexts, std::span<const std::uint8_t> hours,
                    int lastStamp);

  /// A line the classifier takes on its own (one that needs its special
  /// rules), for which no texts were gathered: the rule applied to it, and
  /// `added`, what it added to totals of nothing, counted in its day.
  void countLine(std::string_view line, const RunTotals& added);

  /// The rule's state past the last line, for the next run to go on from.
  DayState state() const;
  const DaysCounted& days() const { return days_; }
  /// The days counted, handed over: the rule counts anew from here.
  DaysCounted takeDays();

 private:
  /// Whether the date field at `at` of `line` is the one the day was last set by.
  [[gnu::always_inline]] bool sameField(std::string_view line, std::size_t at) const {
    if (line.size() - at < kFieldLength) return false;
    std::uint64_t head, tail;
    std::memcpy(&head, line.data() + at, 8);
    std::memcpy(&tail, line.data() + at + kFieldLength - 8, 8);
    return head == fieldHead_ && tail == fieldTail_;
  }

  /// The rest of the rule, for a line that may move the day: its stamp
  /// (`kNoStamp`: none, or noted already), the last stamp before it and its
  /// date field (npos: none).
  bool moves(std::string_view line, int stamp, int lastStamp, std::size_t dateField);
  /// Takes the day of the rule's state as the next lines'; true when it is
  /// another than that of the lines counted so far.
  bool dayChanged();
  /// The lines counted from here on are of the next lines' day.
  void beginNextDay();
  /// The counts of the day of the lines being counted.
  DayCounts& countsOfTheDay();

  static constexpr std::size_t kFieldLength = 13;

  Day runDate_;
  std::optional<Day> stateDay_;
  /// As the last walk handed it back; during a walk, the walk's own.
  int lastStamp_ = kNoStamp;
  /// The day is the date of the last connect line's field, which was a
  /// whole 13 characters, held as two overlapping 8-byte pieces.
  bool dayIsFieldDate_ = false;
  std::uint64_t fieldHead_ = 0;
  std::uint64_t fieldTail_ = 0;
  /// The last whole field read that made a real date, and its date.
  bool fieldKnown_ = false;
  Day fieldDate_;
  Day day_;      ///< of the lines being counted
  Day nextDay_;  ///< of the lines from the last cut on
  DayCounts* dayCounts_ = nullptr;
  DaysCounted days_;
  /// The last day counted in `days_`, where there is one.
  std::optional<DaysCounted::iterator> lastDay_;
};
