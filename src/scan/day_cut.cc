#include "scan/day_cut.h"

#include <algorithm>
#include <cmath>

#include "days/day_columns.h"
#include "scan/line_kinds.h"
#include "text/pieces.h"

namespace {

/// For each counter of kLineKinds, the field of a day's counts that counts
/// the same lines as its total: the history's column of that total.
constexpr auto kDayCounters = [] {
  std::array<std::int64_t DayCounts::*, kCounterCount> fields{};
  for (std::size_t c = 0; c < kCounterCount; ++c) {
    fields[c] = columnOfTotal(kLineKinds[c].counter).counter;
  }
  return fields;
}();

static_assert(std::ranges::all_of(kDayCounters, [](auto field) { return field != nullptr; }),
              "every counter of kLineKinds counts in a counter of the history's days");

}  // namespace

DayCut::DayCut(const DayState& state, Day runDate)
    : runDate_(runDate), stateDay_(state.day), lastStamp_(state.lastStamp) {
  day_ = dayOf(this->state(), runDate_);
  nextDay_ = day_;
}

bool DayCut::moves(std::string_view line, int stamp, int lastStamp, std::size_t dateField) {
  if (stamp != kNoStamp) {
    DayState state{stateDay_, lastStamp};
    noteStamp(state, stamp, runDate_);
    if (state.day != stateDay_) dayIsFieldDate_ = false;
    stateDay_ = state.day;
  }
  if (dateField != std::string_view::npos) {
    const std::string_view field = characters(line, dateField, kFieldLength);
    if (const std::optional<Day> date = connectDateOf(field)) {
      DayState state{stateDay_, lastStamp};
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

void DayCut::counted(const LineCounts& counts, int lastStamp) {
  lastStamp_ = lastStamp;
  if (dayCounts_ == nullptr) dayCounts_ = &days_[day_];
  DayCounts& day = *dayCounts_;
  for (std::size_t i = 0; i < day.speed.size(); ++i) day.speed[i] += counts.speed[i];
  for (std::size_t i = 0; i < day.weekday.size(); ++i) day.weekday[i] += counts.weekday[i];
  for (std::size_t i = 0; i < day.hour.size(); ++i) day.hour[i] += counts.hour[i];
  for (std::size_t c = 0; c < kCounterCount; ++c) day.*kDayCounters[c] += counts.counters[c];
  day.minutesLogged += counts.wholeMinutes;
  // The lines before a cut are of the day before it.
  beginNextDay();
}

void DayCut::countLine(std::string_view line, const RunTotals& added) {
  DayState state = this->state();
  dayOfLine(state, line, runDate_);
  stateDay_ = state.day;
  lastStamp_ = state.lastStamp;
  // The next connect line sets the field it is compared with again.
  dayIsFieldDate_ = false;
  dayChanged();
  beginNextDay();

  if (dayCounts_ == nullptr) dayCounts_ = &days_[day_];
  DayCounts& day = *dayCounts_;
  // Ones added to totals of nothing: whole numbers, exactly.
  const auto whole = [](float value) { return std::llround(value); };
  for (std::size_t i = 0; i < day.speed.size(); ++i) day.speed[i] += whole(added.speed[i]);
  for (std::size_t i = 0; i < day.weekday.size(); ++i) day.weekday[i] += whole(added.weekday[i]);
  for (std::size_t i = 0; i < day.hour.size(); ++i) day.hour[i] += whole(added.hour[i]);
  for (std::size_t c = 0; c < kCounterCount; ++c) {
    day.*kDayCounters[c] += whole(added.*kLineKinds[c].counter);
  }
  day.minutesLogged += wholeMinutesOf(added.minutesLogged);
}

DayState DayCut::state() const { return {stateDay_, lastStamp_}; }
