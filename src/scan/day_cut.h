#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "days/day_counts.h"
#include "days/day_rule.h"
#include "scan/activity_hour.h"
#include "scan/line_counts.h"
#include "scan/line_texts.h"

/// The day rule as the block classifier walks a log's lines for the history:
/// asked at every line before it is counted whether the line begins another
/// day, and handed the counts of each run of lines of one day. The day can
/// change only at a connect line or at a stamp earlier than the one before,
/// so the common line costs a stamp read and a compare.
class DayCut {
 public:
  DayCut(const DayState& state, Day runDate);

  /// Whether `line`, holding `texts`, begins lines of another day than those
  /// before it by its time stamp `stamp` (`lineHead`) and, when it was to be
  /// looked at, its date field; `connectCuts` asks the same of a line that
  /// may be a connect line after `stampCuts` said no. The counts handed to
  /// `counted` next are of the day before the cut, the lines after it of the
  /// new one. The rule moves past the line either way. A line asked about
  /// again right after it began another day gives false: it moved nothing the
  /// first time that it would move again.
  ///
  /// The walk keeps the last stamp, which every line may move, in a variable
  /// of its own, `lastStamp`: one the compiler holds in a register, as it
  /// could not a member that the walk's stores of counts might change. It
  /// begins as `lastStamp()` and is handed back by `keepStamp` before
  /// `counted`.
  int lastStamp() const { return lastStamp_; }
  void keepStamp(int lastStamp) { lastStamp_ = lastStamp; }
  [[gnu::always_inline]] bool stampCuts(std::string_view line, int stamp, int& lastStamp,
                                        const LineTexts& texts) {
    // No stamp reads as later than every stamp, and none before as earlier.
    if (stamp < lastStamp) [[unlikely]] {
      lastStamp_ = lastStamp;
      const bool cuts = moves(line, stamp, texts.dateField);
      lastStamp = lastStamp_;
      return cuts;
    }
    lastStamp = stamp < kMinutesPerDay ? stamp : lastStamp;
    return false;
  }
  [[gnu::always_inline]] bool connectCuts(std::string_view line, int lastStamp,
                                          const LineTexts& texts) {
    if (texts.dateField == std::string_view::npos) return false;
    // Calls of one day follow each other: the field the day was set by sets
    // it again.
    if (dayIsFieldDate_ && sameField(line, texts.dateField)) return false;
    lastStamp_ = lastStamp;
    return moves(line, kNoStamp, texts.dateField);
  }

  /// Applies the rule to a line the classifier takes on its own (one that
  /// needs its special rules), for which no texts were gathered.
  void noteLine(std::string_view line);

  /// The counts of a run of lines; of a line taken on its own, classified
  /// onto totals of nothing.
  void counted(const LineCounts& counts);
  void counted(const RunTotals& added);

  /// The rule's state past the last line, for the next run to go on from.
  DayState state() const;
  DaysCounted& days() { return days_; }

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
  /// (`kNoStamp`: none, or noted already) and its date field (npos: none).
  /// The last stamp is the member's, which `moves` keeps.
  bool moves(std::string_view line, int stamp, std::size_t dateField);
  /// Takes the day of the rule's state as the next lines'; true when it is
  /// another than that of the lines counted so far.
  bool dayChanged();
  /// The lines counted from here on are of the next lines' day.
  void beginNextDay();

  static constexpr std::size_t kFieldLength = 13;
  /// A log without a stamp so far (`kNoStamp`: a line without one).
  static constexpr int kNoStampYet = std::numeric_limits<int>::min();

  Day runDate_;
  std::optional<Day> stateDay_;
  int lastStamp_ = kNoStampYet;
  /// The day is the date of the last connect line's field, which was a
  /// whole 13 characters, held as two overlapping 8-byte pieces.
  bool dayIsFieldDate_ = false;
  std::uint64_t fieldHead_ = 0;
  std::uint64_t fieldTail_ = 0;
  Day day_;      ///< of the lines being counted
  Day nextDay_;  ///< of the lines from the last cut on
  DayCounts* dayCounts_ = nullptr;
  DaysCounted days_;
};
