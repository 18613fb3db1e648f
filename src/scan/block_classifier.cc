#include "scan/block_classifier.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "errors/steps.h"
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
  alignas(16) std::array<std::array<char, kPatternBytes>, kLineTexts.size()> bytes{};
  std::array<std::uint32_t, kLineTexts.size()> lengthMasks{};
};
constexpr TextPatterns kPatterns = [] {
  TextPatterns patterns;
  for (std::size_t t = 0; t < kLineTexts.size(); ++t) {
    for (std::size_t i = 0; i < kLineTexts[t].size(); ++i) patterns.bytes[t][i] = kLineTexts[t][i];
    patterns.lengthMasks[t] = (1u << kLineTexts[t].size()) - 1;
  }
  return patterns;
}();
static_assert(std::ranges::all_of(kLineTexts, [](std::string_view text) {
  return text.size() <= kPatternBytes;
}));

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
  return block.substr(begin).starts_with(kLineTexts[t]);
}

/// The texts whose place in the line matters, noted in full; the others are
/// gathered as bits without a branch.
constexpr std::uint32_t kPlacedTexts = 1u << kConnectMarkText | 1u << kTimeLoggedText;

/// Each fingerprint stands for its own text alone.
static_assert([] {
  for (std::size_t t = 0; t < kLineTexts.size(); ++t) {
    unsigned texts = ~0u;
    for (std::size_t j = 0; j < kFingerprintLength; ++j) {
      const auto byte = static_cast<unsigned char>(kLineTexts[t][kFingerprintAt[t] + j]);
      texts &= kFingerprintBytes[j][byte];
    }
    if (texts != 1u << t) return false;
  }
  return true;
}());

/// Notes the text whose fingerprint begins at `at` of the block, in the line
/// beginning at `lineBegin`. A text holds no carriage return, so a text found
/// in the block from the line's beginning on lies within the line; the same
/// holds for what `noteConnectMark` looks for after its mark.
void noteCandidate(std::string_view block, std::size_t lineBegin, std::size_t at,
                   LineTexts& found) {
  if (at + kFingerprintLength > block.size()) return;
  const unsigned texts = fingerprintTexts(block[at], block[at + 1], block[at + 2]);
  if (texts == 0) return;
  // No two texts share a fingerprint: one bit at most.
  const auto t = static_cast<unsigned>(std::countr_zero(texts));
  if (at < lineBegin + kFingerprintAt[t]) return;
  const std::size_t begin = at - kFingerprintAt[t];
  const bool present = textAt(block, begin, t);
  found.anywhere |= std::uint32_t{present} << t;
  if ((kPlacedTexts >> t & 1) == 0 || !present) return;
  const std::size_t inLine = begin - lineBegin;
  if (t == kConnectMarkText) {
    noteConnectMark(block.substr(lineBegin), inLine, found);
  } else if (found.timeLogged == std::string_view::npos) {
    found.timeLogged = inLine;
  }
}

/// The texts whose place in a line matters, or that count by the
/// configuration: a line holding one of them is added up in full.
constexpr std::uint32_t kTextsNeedingMore = kPlacedTexts | 1u << kLocalLogonText;

/// How many lines hold each set of texts, bit t of the index standing for
/// `kLineTexts[t]`: the run texts of a line are counted by one addition.
using RunTextLines = std::array<std::uint32_t, 1u << kLineTexts.size()>;

/// Adds the run texts of the lines `lines` counts to `counts`.
void countRunTexts(const RunTextLines& lines, LineCounts& counts) {
  for (std::uint32_t texts = 1; texts < lines.size(); ++texts) {
    const LineTexts found{.anywhere = texts};
    const std::uint32_t n = lines[texts];
    counts.doors += n * holds(found, kDoorText);
    counts.newUsers += n * holds(found, kNewUserText);
    counts.uploads += n * holds(found, kUploadText);
    counts.downloads += n * holds(found, kDownloadText);
    counts.messages += n * holds(found, kMessageText);
  }
}

/// Calls `visit` with the index of each bit of `bits`, lowest first.
template <typename Visit>
void forEachBit(std::uint64_t bits, Visit visit) {
  for (; bits != 0; bits &= bits - 1) visit(static_cast<std::size_t>(std::countr_zero(bits)));
}

}  // namespace

ClassifiedLines classifyLines(std::string_view block, const LocalLogonClasses& localLogons,
                              RunTotals& totals, NodeTallies& tallies) {
  ClassifiedLines done;
  const void* last = memrchr(block.data(), '\r', block.size());
  if (last == nullptr) return done;
  const std::size_t size = static_cast<std::size_t>(static_cast<const char*>(last) - block.data()) + 1;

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
        lineBegin = lineEnd + 1;
        if (lineBegin < block.size() && block[lineBegin] == '\n') ++lineBegin;
        ++done.lines;
        // Every line counts its hour and its run texts; most hold none of
        // the texts that take more to add up.
        countHour(counts, activityHour(line));
        ++linesByRunTexts[texts.anywhere];
        bool began = false;
        if ((texts.anywhere & kTextsNeedingMore) == 0) {
          // Nothing else was noted.
          texts.anywhere = 0;
        } else {
          began = addPlacedTexts(line, texts, localLogons, totals, counts);
          texts = LineTexts{};
        }
        if (began || lineBegin >= size) {
          countRunTexts(linesByRunTexts, counts);
          addCounts(counts, totals, tallies);
          done.beganDateRange = began;
          done.bytes = lineBegin;
          return done;
        }
      }
      // The line goes on in the next word.
      forEachBit(candidates, note);
    }
  }
  countRunTexts(linesByRunTexts, counts);
  addCounts(counts, totals, tallies);
  done.bytes = lineBegin;
  return done;
}

ClassifiedLines classifyNextLines(LineReader& reader, const LocalLogonClasses& localLogons,
                                  RunTotals& totals, NodeTallies& tallies, StepScope& steps) {
  steps.enter(step::kReadLogLine);
  if (const std::string_view lines = reader.plainLines(); !lines.empty()) {
    steps.enter(step::kClassifyLines);
    const ClassifiedLines done = classifyLines(lines, localLogons, totals, tallies);
    reader.consume(done.bytes);
    return done;
  }
  const std::string_view line = reader.readLine();
  steps.enter(step::kClassifyLines);
  return {0, 1, classifyLine(line, localLogons, totals, tallies)};
}
