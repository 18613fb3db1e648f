#pragma once

#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "days/day.h"

/// Which day a line of a node's log belongs to. A log's lines carry a time
/// of day ("hh:mm" at their start) but a date only on connect lines, so the
/// day is followed along the log:
/// - a connect line (one that contains "bps on ") whose date field makes a
///   real date (`connectDateOf`, day.h) sets the day, and belongs to that
///   day itself: it is a call on that date;
/// - a stamped line more than 12 hours earlier than the log's previous
///   stamped line moves the day on by one: the clock passed midnight;
/// - no day is ever later than the date of the run that reads the line, so a
///   wrong date or a long gap cannot put calls in the future;
/// - lines before the log has any day belong to the run's date.
/// The rule costs nothing on the common line: only a connect line and a
/// stamp earlier than the one before change anything.

/// A time stamp is held as minutes after midnight, 0 to 1439, and no stamp as
/// `kNoStamp`: a line without one, and a log without a stamped line yet, in
/// every layer that holds one; only the history's store writes it otherwise
/// (NULL). It is later than every stamp, so the scan's one compare per line,
/// "earlier than the last stamp", is false for a line without a stamp and
/// true for the first stamped line of a log, which the whole rule then reads
/// for what it is.
inline constexpr int kNoStamp = std::numeric_limits<int>::max();

/// What the rule carries from one line of a log to the next, and from one run
/// to the next (the history keeps it with the log's read position), so that a
/// log read in many runs gets the same days as in one.
struct DayState {
  std::optional<Day> day;    ///< set by the log's first dated connect line
  int lastStamp = kNoStamp;  ///< the last stamped line's; `kNoStamp` before the first

  bool operator==(const DayState&) const = default;
};

/// The "hh:mm" that begins `line` (hh 00 to 23, mm 00 to 59) as minutes after
/// midnight; `kNoStamp` for a line without one.
int stampOf(std::string_view line);

/// Notes a stamped line's stamp (not `kNoStamp`): past midnight, the day
/// moves on.
void noteStamp(DayState& state, int stamp, Day runDate);

/// Notes the date of a connect line, after its stamp.
void noteConnectDate(DayState& state, Day date, Day runDate);

/// The day of the line just noted.
Day dayOf(const DayState& state, Day runDate);

/// The whole rule for one line: its day, with `state` moved on past it.
Day dayOfLine(DayState& state, std::string_view line, Day runDate);

/// A stamp (not `kNoStamp`) as the history stores it, "hh:mm"; and back
/// (`kNoStamp` for another text).
std::string stampText(int stamp);
int stampOfText(std::string_view text);
