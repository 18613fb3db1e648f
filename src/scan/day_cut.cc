#include "scan/day_cut.h"

#include <algorithm>

#include "scan/line_kinds.h"
#include "text/pieces.h"

namespace {

constexpr std::string_view kConnectMark = "bps on ";

/// Where `counter` of the run's totals counts in a day's.
std::int64_t& dayCounter(DayCounts& day, float RunTotals::*counter) {
  if (counter == &RunTotals::doors) return day.doors;
  if (counter == &RunTotals::newUsers) return day.newUsers;
  if (counter == &RunTotals::uploads) return day.uploads;
  if (counter == &RunTotals::downloads) return day.downloads;
  return day.messages;
}

}  // namespace

DayCut::DayCut(const DayState& state, Day runDate)
    : runDate_(runDate), stateDay_(state.day), lastStamp_(state.lastStamp.value_or(kNoStampYet)) {
  day_ = dayOf(this->state(), runDate_);
  nextDay_ = day_;
}

int DayCut::slowStamp(std::string_view line) { return stampOf(line).value_or(kNoStamp); }

bool DayCut::moves(std::string_view line, int stamp, std::size_t dateField) {
  if (stamp != kNoStamp) {
    DayState state = this->state();
    noteStamp(state, stamp, runDate_);
    if (state.day != stateDay_) dayIsFieldDate_ = false;
    stateDay_ = state.day;
    lastStamp_ = stamp;
  }
  if (dateField != std::string_view::npos) {
    const std::string_view field = characters(line, dateField, kFieldLength);
    if (const std::optional<Day> date = connectDateOf(field)) {
      DayState state = this->state();
      noteConnectDate(state, *date, runDate_);
      stateDay_ = state.day;
      dayIsFieldDate_ = field.size() == kFieldLength;
      if (dayIsFieldDate_) {
        std::memcpy(&fieldHead_, field.data(), 8);
        std::memcpy(&fieldTail_, field.data() + kFieldLength - 8, 8);
      }
    }
  }
  return dayChanged();
}

bool DayCut::dayChanged() {
  nextDay_ = dayOf(state(), runDate_);
  return nextDay_ != day_;
}

void DayCut::beginNextDay() {
  if (nextDay_ == day_) return;
  day_ = nextDay_;
  dayCounts_ = nullptr;
}

void DayCut::noteLine(std::string_view line) {
  const std::size_t mark = line.find(kConnectMark);
  moves(line, slowStamp(line), mark == line.npos ? mark : mark + kConnectMark.size());
  beginNextDay();
}

namespace {

bool countsNothing(const LineCounts& counts) {
  std::uint32_t any = 0;
  for (std::uint32_t n : counts.speed) any |= n;
  for (std::uint32_t n : counts.weekday) any |= n;
  for (std::size_t i = 0; i < kNoActivityHour; ++i) any |= counts.hour[i];
  for (std::uint32_t n : counts.counters) any |= n;
  return any == 0 && counts.wholeMinutes == 0;
}

}  // namespace

void DayCut::counted(const LineCounts& counts) {
  // The lines before a cut are of the day before it.
  if (countsNothing(counts)) return beginNextDay();
  if (dayCounts_ == nullptr) dayCounts_ = &days_[day_];
  DayCounts& day = *dayCounts_;
  for (std::size_t i = 0; i < day.speed.size(); ++i) day.speed[i] += counts.speed[i];
  for (std::size_t i = 0; i < day.weekday.size(); ++i) day.weekday[i] += counts.weekday[i];
  for (std::size_t i = 0; i < day.hour.size(); ++i) day.hour[i] += counts.hour[i];
  for (std::size_t c = 0; c < kCounterCount; ++c) {
    dayCounter(day, kLineKinds[c].counter) += counts.counters[c];
  }
  day.minutesLogged += counts.wholeMinutes;
  beginNextDay();
}

void DayCut::counted(const DayCounts& counts) {
  if (counts == DayCounts{}) return;
  if (dayCounts_ == nullptr) dayCounts_ = &days_[day_];
  addCounts(*dayCounts_, counts);
}

DayState DayCut::state() const {
  DayState state{stateDay_, std::nullopt};
  if (lastStamp_ != kNoStampYet) state.lastStamp = lastStamp_;
  return state;
}
