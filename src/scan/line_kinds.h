#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/records.h"

// Every kind of log line the classifier knows, in one table: the text that
// makes a line of that kind, what such a line counts, and what the two ways of
// finding texts (the plain pass of `classifyLine`, the vector pass of
// `classifyLines`) need to find it. The passes, `LineCounts` and the counting
// of a line's counters are all made from this table, so that a new kind is a
// new entry (and, for a new counter, its field of `RunTotals` and wherever that
// is stored and shown).

/// What a line that holds a kind's text adds to.
enum class Counting : std::uint8_t {
  kCounter,     ///< one to `LineKind::counter`, once per line, wherever the text stands
  kConnect,     ///< "bps on": speed classes and weekdays by what stands around
                ///< it, and the date range by the date field after the first one
  kTimeLogged,  ///< the minutes after its first occurrence
  kLocalLogon,  ///< one to each speed class the configuration's options name
};

/// One kind of line.
struct LineKind {
  /// The exact, case-sensitive text that a line of this kind contains.
  std::string_view text;
  Counting counting;
  /// For `Counting::kCounter`: the total of the run it adds one to.
  float RunTotals::*counter;
  /// The plain pass looks for the byte `text[anchorAt]` with memchr and
  /// compares the text only there: choose a byte that lines seldom hold.
  std::size_t anchorAt;
  /// The vector pass marks where the three bytes of `text` from
  /// `fingerprintAt` on stand: three that lines seldom hold, and unlike the
  /// fingerprint of every other kind.
  std::size_t fingerprintAt;
};

/// The kinds; the counters first, since their bits index the block
/// classifier's tally of lines by the counters they hold.
inline constexpr std::array kLineKinds{
    LineKind{"* DOOR ", Counting::kCounter, &RunTotals::doors, 0, 2},              // "DOO"
    LineKind{"* New user added", Counting::kCounter, &RunTotals::newUsers, 0, 2},  // "New"
    LineKind{"UPLOADED in", Counting::kCounter, &RunTotals::uploads, 2, 0},        // "UPL"
    LineKind{"downloaded from", Counting::kCounter, &RunTotals::downloads, 4, 2},  // "wnl"
    LineKind{"message left", Counting::kCounter, &RunTotals::messages, 8, 8},      // "lef"
    LineKind{"bps on", Counting::kConnect, nullptr, 0, 0},                         // "bps"
    LineKind{"Time Logged: ", Counting::kTimeLogged, nullptr, 5, 5},               // "Log"
    LineKind{"on locally,", Counting::kLocalLogon, nullptr, 3, 3},                 // "loc"
};

/// A set of kinds: bit t stands for `kLineKinds[t]`.
using KindSet = std::uint32_t;
static_assert(kLineKinds.size() <= 32,
              "a set of kinds (KindSet, LineTexts::anywhere) is 32 bits: make KindSet wider");

inline constexpr KindSet bitOf(std::size_t kind) { return KindSet{1} << kind; }

/// How many kinds lead the table as counters.
inline constexpr std::size_t kCounterCount = static_cast<std::size_t>(
    std::ranges::count(kLineKinds, Counting::kCounter, &LineKind::counting));
static_assert(std::all_of(kLineKinds.begin(), kLineKinds.begin() + kCounterCount,
                          [](const LineKind& kind) { return kind.counting == Counting::kCounter; }),
              "list the counters of kLineKinds before the other kinds");
static_assert(std::ranges::all_of(kLineKinds,
                                  [](const LineKind& kind) {
                                    return (kind.counting == Counting::kCounter) ==
                                               (kind.counter != nullptr) &&
                                           kind.anchorAt < kind.text.size() &&
                                           kind.fingerprintAt + 3 <= kind.text.size();
                                  }),
              "every counter names its total, and no other kind does; the anchor and the "
              "three bytes of the fingerprint lie within the text");

/// The counters: the first `kCounterCount` kinds.
inline constexpr KindSet kCounterKinds = bitOf(kCounterCount) - 1;

/// The one kind that counts as `counting`, which is not `kCounter`.
constexpr std::size_t kindCounting(Counting counting) {
  std::size_t found = kLineKinds.size();
  for (std::size_t t = 0; t < kLineKinds.size(); ++t) {
    if (kLineKinds[t].counting != counting) continue;
    if (found != kLineKinds.size()) throw "two kinds count the same way";
    found = t;
  }
  if (found == kLineKinds.size()) throw "no kind counts this way";
  return found;
}
inline constexpr std::size_t kConnectKind = kindCounting(Counting::kConnect);
inline constexpr std::size_t kTimeLoggedKind = kindCounting(Counting::kTimeLogged);
inline constexpr std::size_t kLocalLogonKind = kindCounting(Counting::kLocalLogon);

/// The kind that counts in `counter` of `RunTotals`, for tests and tools that
/// name a counter by its field.
constexpr std::size_t counterKindOf(float RunTotals::*counter) {
  for (std::size_t t = 0; t < kCounterCount; ++t) {
    if (kLineKinds[t].counter == counter) return t;
  }
  throw "no kind counts in this total";
}
