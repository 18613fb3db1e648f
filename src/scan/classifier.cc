#include "scan/classifier.h"
#include "scan/activity_hour.h"
#include "scan/line_texts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "calendar/calendar.h"
#include "text/numeric_value.h"
#include "text/pieces.h"

// Every byte of every new log line passes through here. Each kind of line
// (line_kinds.h) is found through one byte of its text that lines seldom hold,
// its anchor: "b" for "bps on", "*" for the door and new-user texts, "L" for
// "Time Logged: " and "UPLOADED in", "l" for the local logon, download and
// message texts. One memchr pass for each anchor byte finds the places where
// a text may stand, and only there are the texts of that anchor compared. The
// speed and weekday texts are derived from each "bps on" by looking backward
// and forward from it. Each text still counts once per line, wherever it stands.

namespace {

/// Whether the text of `kind` occurs in `line` with its anchor byte at index `at`.
bool occursAt(std::string_view line, std::size_t at, const LineKind& kind) {
  if (at < kind.anchorAt) return false;
  const std::size_t start = at - kind.anchorAt;
  return line.size() - start >= kind.text.size() &&
         std::memcmp(line.data() + start, kind.text.data(), kind.text.size()) == 0;
}

/// Calls `visit` with the index of every occurrence of the byte `anchor`.
template <typename Visit>
void forEachAnchor(std::string_view line, char anchor, Visit visit) {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  for (const char* cursor = begin; cursor < end;) {
    const void* hit = std::memchr(cursor, anchor, static_cast<std::size_t>(end - cursor));
    if (hit == nullptr) return;
    cursor = static_cast<const char*>(hit);
    visit(static_cast<std::size_t>(cursor - begin));
    ++cursor;
  }
}

constexpr char anchorOf(const LineKind& kind) { return kind.text[kind.anchorAt]; }

/// The kinds' anchor bytes, each once, in the order of the table.
struct AnchorBytes {
  std::array<char, kLineKinds.size()> bytes{};
  std::size_t count = 0;
};
constexpr AnchorBytes kAnchors = [] {
  AnchorBytes anchors;
  for (const LineKind& kind : kLineKinds) {
    const char anchor = anchorOf(kind);
    if (std::find(anchors.bytes.begin(), anchors.bytes.begin() + anchors.count, anchor) ==
        anchors.bytes.begin() + anchors.count) {
      anchors.bytes[anchors.count++] = anchor;
    }
  }
  return anchors;
}();

/// Notes kind `T` when its text stands at the anchor `at`, which is its anchor
/// byte: the counters as a bit without a branch, the others where they stand.
template <std::size_t T>
void noteKindAt(std::string_view line, std::size_t at, LineTexts& found) {
  constexpr LineKind kind = kLineKinds[T];
  if constexpr (kind.counting == Counting::kConnect || kind.counting == Counting::kTimeLogged) {
    if (occursAt(line, at, kind)) notePlacedText(line, T, at - kind.anchorAt, found);
  } else {
    found.anywhere |= KindSet{occursAt(line, at, kind)} << T;
  }
}

/// One memchr pass for the anchor byte `kAnchors.bytes[A]`, comparing the
/// texts of the kinds it anchors at each place it stands.
template <std::size_t A>
void noteKindsOfAnchor(std::string_view line, LineTexts& found) {
  constexpr char anchor = kAnchors.bytes[A];
  forEachAnchor(line, anchor, [&](std::size_t at) {
    [&]<std::size_t... T>(std::index_sequence<T...>) {
      ((anchorOf(kLineKinds[T]) == anchor ? noteKindAt<T>(line, at, found) : void()), ...);
    }
    (std::make_index_sequence<kLineKinds.size()>{});
  });
}

constexpr std::string_view kConnectMark = kLineKinds[kConnectKind].text;

// The connect texts are "at <digits> bps on"; one table of the digits serves
// the look backward from each "bps on".
struct ConnectSpeed {
  std::string_view digits;
  int speedClass;
};
constexpr std::array<ConnectSpeed, 19> kConnectSpeeds{{
    {"300", 1},    {"1200", 1},   {"2400", 2},   {"4800", 2},    {"7200", 3},
    {"9600", 3},   {"12000", 4},  {"14400", 4},  {"16800", 5},   {"19200", 6},
    {"21600", 7},  {"24000", 8},  {"26400", 9},  {"28800", 10},  {"31200", 11},
    {"33600", 12}, {"38400", 12}, {"57600", 12}, {"115200", 12},
}};
constexpr std::size_t kLongestSpeed = 6;

constexpr std::string_view kAt = "at ";

/// An index of `keys` by their remainder of `divisor`, which no two share: a
/// lookup and one compare in place of a search, whose branches the order of
/// the lines would keep mispredicting. -1 marks the remainders of no key.
template <std::size_t Divisor, std::size_t N>
constexpr std::array<std::int8_t, Divisor> indexByRemainder(
    const std::array<std::uint32_t, N>& keys) {
  std::array<std::int8_t, Divisor> index{};
  index.fill(-1);
  for (std::size_t i = 0; i < N; ++i) {
    if (index[keys[i] % Divisor] >= 0) throw "two keys share a remainder";
    index[keys[i] % Divisor] = static_cast<std::int8_t>(i);
  }
  return index;
}

/// The index of `key` in `keys` through `index`, or -1.
template <std::size_t Divisor, std::size_t N>
int lookUp(std::uint32_t key, const std::array<std::int8_t, Divisor>& index,
           const std::array<std::uint32_t, N>& keys) {
  const int i = index[key % Divisor];
  return i >= 0 && keys[static_cast<std::size_t>(i)] == key ? i : -1;
}

/// The weekday texts are "bps on <day>, "; index 0 is Sunday.
constexpr std::array<std::string_view, 7> kWeekdays{"Sun", "Mon", "Tue", "Wed",
                                                    "Thu", "Fri", "Sat"};

/// Each weekday text's three letters as one number, the first letter lowest.
constexpr std::uint32_t threeLetters(std::string_view text) {
  return static_cast<unsigned char>(text[0]) | static_cast<unsigned char>(text[1]) << 8 |
         static_cast<unsigned char>(text[2]) << 16;
}
constexpr std::array<std::uint32_t, kWeekdays.size()> kWeekdayKeys = [] {
  std::array<std::uint32_t, kWeekdays.size()> keys{};
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = threeLetters(kWeekdays[i]);
  return keys;
}();
constexpr auto kWeekdayIndex = indexByRemainder<14>(kWeekdayKeys);

constexpr std::size_t kDateFieldLength = 13;

/// The speeds' digits as whole numbers of their bytes, the first lowest: the
/// key of each speed in `kSpeedOfDigits`.
constexpr std::array<std::uint64_t, kConnectSpeeds.size()> kConnectSpeedDigits = [] {
  std::array<std::uint64_t, kConnectSpeeds.size()> keys{};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    keys[i] = littleEndian(kConnectSpeeds[i].digits, kConnectSpeeds[i].digits.size());
  }
  return keys;
}();

/// The speeds by their digits, in a table of 128 places that one
/// multiplication spreads them over with no two in one place.
struct SpeedTable {
  std::uint64_t multiplier = 0;
  std::array<std::uint64_t, 128> digits{};
  std::array<std::int8_t, 128> speeds{};
  constexpr std::size_t placeOf(std::uint64_t key) const { return key * multiplier >> 57; }
};
constexpr SpeedTable kSpeedOfDigits = [] {
  for (std::uint64_t multiplier = 0x9E3779B97F4A7C15;; multiplier += 2) {
    SpeedTable table;
    table.multiplier = multiplier;
    table.speeds.fill(-1);
    bool apart = true;
    for (std::size_t i = 0; i < kConnectSpeedDigits.size() && apart; ++i) {
      const std::size_t place = table.placeOf(kConnectSpeedDigits[i]);
      apart = table.speeds[place] < 0;
      table.digits[place] = kConnectSpeedDigits[i];
      table.speeds[place] = static_cast<std::int8_t>(i);
    }
    if (apart) return table;
  }
}();

/// The connect text ending with the "bps on" at `mark`: "at ", digits, blank.
/// The digits are looked for among the eight bytes before the blank at once,
/// without a branch on their number, which varies from line to line.
int connectSpeedBefore(std::string_view line, std::size_t mark) {
  if (mark < 1 || line[mark - 1] != ' ') return -1;
  const std::size_t digitsEnd = mark - 1;
  // Near the line's beginning the bytes before it count as no digits.
  char padded[8] = {};
  if (digitsEnd < sizeof padded) {
    std::memcpy(padded + sizeof padded - digitsEnd, line.data(), digitsEnd);
  }
  const std::uint64_t bytes =
      eightBytes(digitsEnd < sizeof padded ? padded : line.data() + digitsEnd - sizeof padded);
  // Bit 7 of each byte: the byte is no digit. No carry crosses a byte: the
  // high bits are set aside first.
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  const std::uint64_t low = bytes & ~kHigh;
  const std::uint64_t noDigit =
      ((bytes & kHigh) | ~(low + 0x5050505050505050) | (low + 0x4646464646464646)) & kHigh;
  const auto digits = static_cast<std::size_t>(std::countl_zero(noDigit)) / 8;
  if (digits == 0 || digits > kLongestSpeed || digitsEnd - digits < kAt.size()) return -1;
  // "at " must stand right before the digits, so they are the whole of an entry.
  std::uint32_t at;
  std::memcpy(&at, line.data() + digitsEnd - digits - kAt.size(), sizeof at);
  if constexpr (std::endian::native == std::endian::big) at = __builtin_bswap32(at);
  if ((at & 0xFF'FFFF) != littleEndian(kAt, kAt.size())) return -1;
  // The digits' own bytes are the key: an entry has no leading zero.
  const std::uint64_t key = bytes >> (64 - 8 * digits);
  const std::size_t place = kSpeedOfDigits.placeOf(key);
  return kSpeedOfDigits.digits[place] == key ? kSpeedOfDigits.speeds[place] : -1;
}

/// The weekday text that begins with the "bps on" at `mark`: " Ddd, " follows.
int weekdayAfter(std::string_view line, std::size_t mark) {
  const std::string_view rest = characters(line, mark + kConnectMark.size(), 6);
  if (rest.size() < 6 || rest[0] != ' ' || rest[4] != ',' || rest[5] != ' ') return -1;
  return lookUp(threeLetters(rest.substr(1, 3)), kWeekdayIndex, kWeekdayKeys);
}

}  // namespace

void noteConnectMark(std::string_view line, std::size_t mark, LineTexts& found) {
  if (int speed = connectSpeedBefore(line, mark); speed >= 0) found.speeds |= 1u << speed;
  if (int day = weekdayAfter(line, mark); day >= 0) found.weekdays |= 1u << day;
  const std::size_t after = mark + kConnectMark.size();
  if (found.dateField == std::string_view::npos && after < line.size() && line[after] == ' ') {
    found.dateField = after + 1;
  }
}

namespace {

LineTexts textsOf(std::string_view line) {
  LineTexts found;
  [&]<std::size_t... A>(std::index_sequence<A...>) { (noteKindsOfAnchor<A>(line, found), ...); }
  (std::make_index_sequence<kAnchors.count>{});
  return found;
}

template <typename Counts>
void addOne(Counts& counts, int speedClass) {
  countSpeed(counts, static_cast<std::size_t>(speedClass - 1));
}

constexpr std::string_view kWith = " with ";
/// "Time Logged: " without its last blank: the minutes text begins there.
constexpr std::size_t kMinutesOffset = 12;

/// The largest magnitude that rounds to a finite single: FLT_MAX and half of
/// its last place (which itself rounds to infinity).
constexpr double kSingleLimit = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;

/// The minutes of the common "Time Logged: <digits> with ..." or "...: <digits>"
/// at the line's end: blanks, at most nine digits, then " with " or the end.
/// False for any other minutes text: no "w" stands before the end of those
/// digits, so the first " with " after them is the one `addMinutes` looks for.
bool plainMinutes(std::string_view line, std::size_t begin, std::uint32_t& value) {
  std::size_t at = begin;
  while (at < line.size() && line[at] == ' ') ++at;
  const std::size_t digitsBegin = at;
  std::uint32_t number = 0;
  for (; at < line.size() && at - digitsBegin < 10 && isDigit(line[at]); ++at) {
    number = number * 10 + static_cast<std::uint32_t>(line[at] - '0');
  }
  const std::size_t digits = at - digitsBegin;
  if (digits == 0 || digits > 9) return false;
  // Compared at a size known here, which needs no call.
  if (at != line.size() && (line.size() - at < kWith.size() ||
                            std::memcmp(line.data() + at, kWith.data(), kWith.size()) != 0)) {
    return false;
  }
  value = number;
  return true;
}

/// Adds the minutes of the line to the totals; returns what it added.
float addMinutes(std::string_view line, std::size_t timeLogged, RunTotals& totals) {
  const std::size_t begin = timeLogged + kMinutesOffset;
  double value;
  if (std::uint32_t plain; plainMinutes(line, begin, plain)) {
    value = plain;
  } else {
    // A line without " with " after the minutes still has them: up to its end.
    std::size_t with = std::string_view::npos;
    for (std::size_t w = line.find('w', begin + 1); w != std::string_view::npos;
         w = line.find('w', w + 1)) {
      if (line.compare(w - 1, kWith.size(), kWith) == 0) {
        with = w - 1;
        break;
      }
    }
    const std::size_t end = with == std::string_view::npos ? line.size() : with;
    value = numericValue(line.substr(begin, end - begin));
  }
  if (!(std::fabs(value) < kSingleLimit)) return 0;
  if (totals.minutesAdded != nullptr) totals.minutesAdded->push_back(static_cast<float>(value));
  const float sum = totals.minutesLogged + static_cast<float>(value);
  // Minutes no single can hold are no measure of anything: they add nothing.
  if (!std::isfinite(sum)) return 0;
  totals.minutesLogged = sum;
  return static_cast<float>(value);
}

}  // namespace

bool dateRangeStays(const std::string& fromDate) {
  if (fromDate.empty()) return true;  // an empty start is not replaced again
  switch (fromDate.front()) {
    case 'S':
    case 'M':
    case 'T':
    case 'W':
    case 'F': return true;
    default: return false;
  }
}

LocalLogonClasses localLogonClassesOf(const Config& config) {
  return {hasOption(config, '0'), hasOption(config, '1'), hasOption(config, '2')};
}

namespace {

/// What `addPlacedTexts` does, with the ones gathered in `LineCounts` or
/// added directly (`DirectCounts`).
template <typename Counts>
bool addTexts(std::string_view line, const LineTexts& found, const LocalLogonClasses& localLogons,
              RunTotals& totals, Counts& counts) {
  const bool isConnectLine = found.dateField != std::string_view::npos;
  const std::string_view dateField =
      isConnectLine ? characters(line, found.dateField, kDateFieldLength) : std::string_view{};

  bool beganDateRange = false;
  if (isConnectLine && !dateRangeStays(totals.fromDate)) {
    totals.fromDate = dateField;
    beganDateRange = true;
  }

  for (std::uint32_t texts = found.speeds; texts != 0; texts &= texts - 1) {
    addOne(counts, kConnectSpeeds[std::countr_zero(texts)].speedClass);
  }

  if (holds(found, kLocalLogonKind)) {
    if (localLogons.class2) addOne(counts, 2);
    if (localLogons.class4) addOne(counts, 4);
    if (localLogons.class10) addOne(counts, 10);
  }

  for (std::uint32_t days = found.weekdays; days != 0; days &= days - 1) {
    countWeekday(counts, static_cast<std::size_t>(std::countr_zero(days)));
  }

  if (found.timeLogged != std::string_view::npos) {
    countMinutes(counts, addMinutes(line, found.timeLogged, totals));
  }

  if (isConnectLine) noteToDate(counts, dateField);
  return beganDateRange;
}

}  // namespace

bool classifyLine(std::string_view line, const LocalLogonClasses& localLogons, RunTotals& totals,
                  NodeTallies& tallies) {
  DirectCounts counts{totals, tallies};
  const LineTexts found = textsOf(line);
  countHour(counts, activityHour(line));
  countRunTexts(found, counts);
  return addTexts(line, found, localLogons, totals, counts);
}

bool addPlacedTexts(std::string_view line, const LineTexts& found,
                    const LocalLogonClasses& localLogons, RunTotals& totals, LineCounts& counts) {
  return addTexts(line, found, localLogons, totals, counts);
}

namespace {

/// The century of a connect line's two year digits as the calendar reads
/// them, so that a stored start shows the year the statistics count from. Year
/// characters that are not two digits keep the "19" the host's dates always had.
std::string_view centuryOf(std::string_view year) {
  if (year.size() != 2 || !isDigit(year[0]) || !isDigit(year[1])) return "19";
  return fullYear(fieldValue(year)) < 2000 ? "19" : "20";
}

}  // namespace

std::string startDateOf(std::string_view fromDate) {
  const std::string_view month = characters(fromDate, 5, 2);
  // A date without a month is no start: the statistics keep theirs.
  if (fieldValue(month) < 1) return {};
  const std::string_view year = characters(fromDate, 11, 2);
  std::string date;
  date.reserve(10);
  date.append(month).append("-");
  date.append(characters(fromDate, 8, 2)).append("-");
  date.append(centuryOf(year)).append(year);
  return date;
}
