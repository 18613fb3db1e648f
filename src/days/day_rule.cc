/*
 * Follows the day along a log, line by line, through a DayState that the caller keeps. For each
 * line the stamp is applied first and may move the day past midnight, then a connect date may
 * replace the day, and the result is read from the state. Each path that sets or returns a day
 * caps it at the run's date.
 */
#include "days/day_rule.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMinutesPerHour = 60;
/// A stamp this much earlier than the one before means the clock passed midnight.
constexpr int kMidnightJump = 12 * kMinutesPerHour;
constexpr std::string_view kConnectMark = "bps on ";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// The two digits at `first`, or -1.
int twoDigits(std::string_view text, std::size_t first) {
  if (first + 2 > text.size() || !isDigit(text[first]) || !isDigit(text[first + 1])) return -1;
  return (text[first] - '0') * 10 + (text[first + 1] - '0');
}

Day notAfter(Day day, Day runDate) { return std::min(day, runDate); }

}  // namespace

int stampOf(std::string_view line) {
  if (line.size() < 5 || line[2] != ':') return kNoStamp;
  const int hour = twoDigits(line, 0);
  const int minute = twoDigits(line, 3);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return kNoStamp;
  return hour * kMinutesPerHour + minute;
}

void noteStamp(DayState& state, int stamp, Day runDate) {
  // The drop must exceed 720 minutes: 23:58 to 00:03 is 1438 - 3 = 1435 and moves the day, while
  // 12:00 to 00:00 is exactly 720 and does not.
  if (state.day && state.lastStamp != kNoStamp && state.lastStamp - stamp > kMidnightJump) {
    state.day = notAfter(nextDay(*state.day), runDate);
  }
  // Stored even when the day stays, so that the next stamp is compared with its direct
  // predecessor.
  state.lastStamp = stamp;
}

void noteConnectDate(DayState& state, Day date, Day runDate) {
  state.day = notAfter(date, runDate);
}

Day dayOf(const DayState& state, Day runDate) {
  // Capped again because a carried day may be later than this run's date; the state itself stays
  // unchanged.
  return state.day ? notAfter(*state.day, runDate) : runDate;
}

Day dayOfLine(DayState& state, std::string_view line, Day runDate) {
  // The stamp goes before the date: the other way round, a connect line just past midnight would
  // have its own date moved on by one.
  if (const int stamp = stampOf(line); stamp != kNoStamp) noteStamp(state, stamp, runDate);
  const std::size_t mark = line.find(kConnectMark);
  if (mark != std::string_view::npos) {
    // The 13 characters are a field such as "Mon, 12-21-26"; near the line's end substr gives
    // fewer, and then no date is found.
    if (std::optional<Day> date = connectDateOf(line.substr(mark + kConnectMark.size(), 13))) {
      noteConnectDate(state, *date, runDate);
    }
  }
  return dayOf(state, runDate);
}

std::string stampText(int stamp) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", stamp / kMinutesPerHour, stamp % kMinutesPerHour);
  return text;
}

int stampOfText(std::string_view text) {
  // stampOf accepts text after the minutes, so the length is checked here.
  if (text.size() != 5) return kNoStamp;
  return stampOf(text);
}
