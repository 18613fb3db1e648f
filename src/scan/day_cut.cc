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
    // The field read last is read again at every call of its date, however
    // the day moved since: its date is known.
    std::optional<Day> date;
    if (fieldKnown_ && sameField(line, dateField)) {
      date = fieldDate_;
    } else {
      date = connectDateOf(field);
      if (date && field.size() == kFieldLength) {
        std::memcpy(&fieldHead_, field.data(), 8);
        std::memcpy(&fieldTail_, field.data() + kFieldLength - 8, 8);
        fieldDate_ = *date;
        fieldKnown_ = true;
      }
    }
    if (date) {
      DayState state{stateDay_, lastStamp};
      noteConnectDate(state, *date, runDate_);
      stateDay_ = state.day;
      dayIsFieldDate_ = field.size() == kFieldLength;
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
  // The pointer is to the old day's counts; the next `counted` looks up the new day's.
  dayCounts_ = nullptr;
}

namespace {

/// Adds `counts` to `sums`, when it holds any: the lines of one day are often
/// one or two, with most counts none.
template <std::size_t N, std::size_t M>
void addAny(std::array<std::int64_t, N>& sums, const std::array<std::uint32_t, M>& counts) {
  static_assert(N <= M);
  std::uint32_t any = 0;
  for (std::size_t i = 0; i < N; ++i) any |= counts[i];
  if (any == 0) return;
  for (std::size_t i = 0; i < N; ++i) sums[i] += counts[i];
}

}  // namespace

DayCounts& DayCut::countsOfTheDay() {
  if (dayCounts_ != nullptr) return *dayCounts_;
  // The day after the last one counted is the common next day, where stamps
  // pass midnight line after line: found next to it.
  if (lastDay_) {
    const auto next = std::next(*lastDay_);
    if (next != days_.end() && next->first == day_) {
      lastDay_ = next;
      dayCounts_ = &next->second;
      return *dayCounts_;
    }
  }
  lastDay_ = days_.try_emplace(days_.lower_bound(day_), day_);
  dayCounts_ = &(*lastDay_)->second;
  return *dayCounts_;
}

DaysCounted DayCut::takeDays() {
  dayCounts_ = nullptr;
  lastDay_.reset();
  return std::move(days_);
}

void DayCut::counted(const LineCounts& counts, int lastStamp) {
  lastStamp_ = lastStamp;
  DayCounts& day = countsOfTheDay();
  addAny(day.speed, counts.speed);
  addAny(day.weekday, counts.weekday);
  addAny(day.hour, counts.hour);
  for (std::size_t c = 0; c < kCounterCount; ++c) day.*kDayCounters[c] += counts.counters[c];
  day.minutesLogged += counts.wholeMinutes;
  // The lines before a cut are of the day before it.
  beginNextDay();
}

void DayCut::countedLines(std::span<const KindSet> runTexts, std::span<const std::uint8_t> hours,
                          int lastStamp) {
  lastStamp_ = lastStamp;
  DayCounts& day = countsOfTheDay();
  for (std::size_t i = 0; i < runTexts.size(); ++i) {
    if (hours[i] < kNoActivityHour) ++day.hour[hours[i]];
    for (std::size_t c = 0; c < kCounterCount; ++c) day.*kDayCounters[c] += runTexts[i] >> c & 1;
  }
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

  DayCounts& day = countsOfTheDay();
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
