#include "scan/block_classifier.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "scan/activity_hour.h"
#include "scan/line_texts.h"
#include "scan/text_marks.h"

// The texts of a whole block are found by one vector pass that marks the
// carriage returns and the candidates (text_marks.h); the block is then walked
// mark by mark in order: each candidate is verified and noted for the line it
// stands in exactly as the plain classifier notes it, and each carriage return
// ends a line, which is added up as the plain classifier adds it.

namespace {

/// Words marked in one go: small enough to stay in the first-level cache.
constexpr std::size_t kWordsPerPass = 64;

/// The texts laid out for one 16-byte compare each: their bytes, and a mask
/// of the compare's bits that their length covers.
constexpr std::size_t kPatternBytes = 16;
struct TextPatterns {
  alignas(16) std::array<std::array<char, kPatternBytes>, kLineKinds.size()> bytes{};
  std::array<std::uint32_t, kLineKinds.size()> lengthMasks{};
};
constexpr TextPatterns kPatterns = [] {
  TextPatterns patterns;
  for (std::size_t t = 0; t < kLineKinds.size(); ++t) {
    const std::string_view text = kLineKinds[t].text;
    for (std::size_t i = 0; i < text.size(); ++i) patterns.bytes[t][i] = text[i];
    patterns.lengthMasks[t] = (1u << text.size()) - 1;
  }
  return patterns;
}();
static_assert(std::ranges::all_of(kLineKinds,
                                  [](const LineKind& kind) {
                                    return kind.text.size() <= kPatternBytes;
                                  }),
              "a text of kLineKinds is verified by one compare of 16 bytes: keep it to 16 "
              "bytes, or compare longer ones in pieces in textAt");

/// Whether text `t` begins at `begin` of the block. The same code for every
/// text: which text a candidate stands for follows no order a branch could
/// predict.
bool textAt(std::string_view block, std::size_t begin, unsigned t) {
#if defined(__SSE2__)
  if (block.size() - begin >= kPatternBytes) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block.data() + begin));
    const __m128i text =
        _mm_load_si128(reinterpret_cast<const __m128i*>(kPatterns.bytes[t].data()));
    const auto same = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, text)));
    return (same & kPatterns.lengthMasks[t]) == kPatterns.lengthMasks[t];
  }
#endif
  return block.substr(begin).starts_with(kLineKinds[t].text);
}

/// The kinds whose place in the line matters, noted in full; the others are
/// gathered as bits without a branch.
constexpr KindSet kPlacedKinds = bitOf(kConnectKind) | bitOf(kTimeLoggedKind);

/// Notes the text whose fingerprint begins at `at` of the block, in the line
/// beginning at `lineBegin`. A text holds no carriage return, so a text found
/// in the block from the line's beginning on lies within the line; the same
/// holds for what `noteConnectMark` looks for after its mark.
[[gnu::always_inline]] inline void noteCandidate(std::string_view block, std::size_t lineBegin,
                                                 std::size_t at, LineTexts& found) {
  if (at + kFingerprintLength > block.size()) return;
  const unsigned texts = fingerprintTexts(block[at], block[at + 1], block[at + 2]);
  if (texts == 0) return;
  // No two kinds share a fingerprint: one bit at most.
  const auto t = static_cast<unsigned>(std::countr_zero(texts));
  if (at < lineBegin + kFingerprintAt[t]) return;
  const std::size_t begin = at - kFingerprintAt[t];
  const bool present = textAt(block, begin, t);
  found.anywhere |= KindSet{present} << t;
  if ((kPlacedKinds >> t & 1) == 0 || !present) return;
  const std::size_t inLine = begin - lineBegin;
  if (t == kConnectKind) {
    noteConnectMark(block.substr(lineBegin), inLine, found);
  } else if (found.timeLogged == std::string_view::npos) {
    found.timeLogged = inLine;
  }
}

/// The kinds whose place in a line matters, or that count by the
/// configuration: all but the counters. A line holding one of them is added
/// up in full.
constexpr KindSet kKindsNeedingMore = (bitOf(kLineKinds.size()) - 1) & ~kCounterKinds;

/// How many lines hold each set of counters, bit c of the index standing for
/// counter c: the counters of a line are counted by one addition.
static_assert(kCounterCount <= 10,
              "the block classifier tallies lines by their set of counters in 2^counters "
              "places, cleared for every block: past 10 counters count them line by line "
              "(countRunTexts of line_texts.h) in classifyLines instead");
using RunTextLines = std::array<std::uint32_t, std::size_t{1} << kCounterCount>;

/// Adds the counters of the lines `lines` counts to `counts`.
void countRunTexts(const RunTextLines& lines, LineCounts& counts) {
  for (std::size_t held = 1; held < lines.size(); ++held) {
    const std::uint32_t n = lines[held];
    for (std::size_t c = 0; c < kCounterCount; ++c) counts.counters[c] += n * (held >> c & 1);
  }
}

/// Calls `visit` with the index of each bit of `bits`, lowest first.
template <typename Visit>
void forEachBit(std::uint64_t bits, Visit visit) {
  for (; bits != 0; bits &= bits - 1) visit(static_cast<std::size_t>(std::countr_zero(bits)));
}

/// No line begins lines counted elsewhere; no stamp is read.
struct NoCut {
  static constexpr bool kMayCut = false;
  static int lastStamp() { return 0; }
  static LineCut cutAt(std::string_view, int, int, const LineTexts&, bool) { return {false, 0}; }
  static void counted(const LineCounts&, int) {}
};

/// `classifyLines`, stopping before a line where `cut` says so.
template <typename Cut>
ClassifiedLines classifyLinesWith(std::string_view block, const LocalLogonClasses& localLogons,
                                  RunTotals& totals, NodeTallies& tallies, Cut& cut) {
  ClassifiedLines done;
  const std::size_t lastEnd = block.rfind('\r');
  if (lastEnd == std::string_view::npos) return done;
  const std::size_t size = lastEnd + 1;

  const MarkKernel kernel = fastestKernel();
  WordMarks marks[kWordsPerPass];
  // The last words are marked from a copy with room behind them, so that no
  // byte past the block is read.
  constexpr std::size_t kPassBytes = kWordsPerPass * kWordBytes;
  char tail[kPassBytes + kFingerprintLength - 1];
  std::size_t lineBegin = 0;
  LineTexts texts;
  // The block's counts are added to the totals once, when it is done.
  LineCounts counts;
  RunTextLines linesByRunTexts{};
  int lastStamp = cut.lastStamp();
  std::size_t lines = 0;
  // The sets of counters of the lines since the day last changed, while they
  // are few: where the day changes every few lines, their counters are
  // added up from here, not from all of `linesByRunTexts`.
  constexpr std::size_t kRecentLines = 64;
  std::array<KindSet, kRecentLines> recentRunTexts;
  std::array<std::uint8_t, kRecentLines> recentHours;
  std::size_t linesOfTheDay = 0;
  // A line of the day held a text that counts in more than its counters.
  bool placedOfTheDay = false;
  LineCounts blockCounts;
  // Adds up the lines of the block classified since the last time.
  auto addUp = [&] {
    if (Cut::kMayCut && linesOfTheDay <= kRecentLines) {
      for (std::size_t i = 0; i < linesOfTheDay; ++i) {
        countRunOnes(counts, recentRunTexts[i]);
        --linesByRunTexts[recentRunTexts[i]];
      }
    } else {
      countRunTexts(linesByRunTexts, counts);
      linesByRunTexts = {};
    }
    cut.counted(counts, lastStamp);
    // The totals take the ones of all the block's days at once.
    if constexpr (Cut::kMayCut) {
      gatherCounts(blockCounts, counts);
    } else {
      addCounts(counts, totals, tallies);
    }
  };
  // When the walk stops.
  auto finish = [&](std::size_t bytes) {
    addUp();
    if constexpr (Cut::kMayCut) addCounts(blockCounts, totals, tallies);
    done.bytes = bytes;
    done.lines = lines;
    return done;
  };
  for (std::size_t passBegin = 0; passBegin < size; passBegin += kPassBytes) {
    const std::size_t left = size - passBegin;
    std::size_t words = kWordsPerPass;
    if (left < sizeof tail) {
      words = std::min(kWordsPerPass, (left + kWordBytes - 1) / kWordBytes);
      std::memset(tail, 0, sizeof tail);
      std::memcpy(tail, block.data() + passBegin, left);
      markWords(kernel, tail, words, marks);
    } else {
      markWords(kernel, block.data() + passBegin, words, marks);
    }
    for (std::size_t w = 0; w < words; ++w) {
      const std::size_t wordBegin = passBegin + w * kWordBytes;
      std::uint64_t ends = marks[w].lineEnds;
      std::uint64_t candidates = marks[w].candidates;
      auto note = [&](std::size_t bit) { noteCandidate(block, lineBegin, wordBegin + bit, texts); };
      for (; ends != 0; ends &= ends - 1) {
        // The candidates before the line's end are the line's.
        const std::uint64_t endBit = ends & (~ends + 1);
        forEachBit(candidates & (endBit - 1), note);
        candidates &= ~(endBit - 1);
        const std::size_t lineEnd = wordBegin + static_cast<std::size_t>(std::countr_zero(ends));
        // Made without `substr`, whose check of the bounds the walk has made.
        const std::string_view line(block.data() + lineBegin, lineEnd - lineBegin);
        const LineHead head = lineHead(line);
        // Only a line that needs more can be a connect line.
        const bool needsMore = (texts.anywhere & kKindsNeedingMore) != 0;
        LineCut at = cut.cutAt(line, head.stamp, lastStamp, texts, needsMore);
        lastStamp = at.lastStamp;
        if constexpr (Cut::kMayCut) {
          if (at.cuts) {
            // The lines before are of the day before; asked again, the day
            // rule lets the line through into the new one. Where they are a
            // few that held nothing but counters (stamps that jump make days
            // of a line or two), their hours and counters go to their day
            // and to the block's counts as they are.
            if (linesOfTheDay <= kRecentLines && !placedOfTheDay) {
              for (std::size_t i = 0; i < linesOfTheDay; ++i) {
                --counts.hour[recentHours[i]];
                ++blockCounts.hour[recentHours[i]];
                --linesByRunTexts[recentRunTexts[i]];
                countRunOnes(blockCounts, recentRunTexts[i]);
              }
              cut.countedLines(std::span(recentRunTexts.data(), linesOfTheDay),
                               std::span(recentHours.data(), linesOfTheDay), lastStamp);
            } else {
              addUp();
              clearCounts(counts);
            }
            linesOfTheDay = 0;
            placedOfTheDay = false;
            at = cut.cutAt(line, head.stamp, lastStamp, texts, needsMore);
            lastStamp = at.lastStamp;
          }
        }
        lineBegin = lineEnd + 1;
        if (lineBegin < block.size() && block[lineBegin] == '\n') ++lineBegin;
        ++lines;
        // Every line counts its hour and its run texts; most hold none of
        // the texts that take more to add up.
        countHour(counts, head.hour);
        ++linesByRunTexts[texts.anywhere & kCounterKinds];
        if constexpr (Cut::kMayCut) {
          if (linesOfTheDay < kRecentLines) {
            recentRunTexts[linesOfTheDay] = texts.anywhere & kCounterKinds;
            recentHours[linesOfTheDay] = static_cast<std::uint8_t>(head.hour);
          }
          ++linesOfTheDay;
          placedOfTheDay |= needsMore;
        }
        bool began = false;
        if (!needsMore) {
          // Nothing else was noted.
          texts.anywhere = 0;
        } else {
          began = addPlacedTexts(line, texts, localLogons, totals, counts);
          texts = LineTexts{};
        }
        if (began || lineBegin >= size) {
          done.beganDateRange = began;
          return finish(lineBegin);
        }
      }
      // The line goes on in the next word.
      forEachBit(candidates, note);
    }
  }
  return finish(lineBegin);
}

}  // namespace

ClassifiedLines classifyLines(std::string_view block, const LocalLogonClasses& localLogons,
                              RunTotals& totals, NodeTallies& tallies) {
  NoCut cut;
  return classifyLinesWith(block, localLogons, totals, tallies, cut);
}

ClassifiedLines classifyLinesByDay(std::string_view block, const LocalLogonClasses& localLogons,
                                   RunTotals& totals, NodeTallies& tallies, DayCut& cut) {
  return classifyLinesWith(block, localLogons, totals, tallies, cut);
}
