#include "scan/block_classifier.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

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

/// Whether text `T` begins at `begin` of the block (known to lie at or after
/// the line's beginning); a comparison of known length, which the compiler
/// writes out in place.
template <unsigned T>
bool textAt(std::string_view block, std::size_t begin) {
  constexpr std::string_view kText = kLineTexts[T];
  return block.size() - begin >= kText.size() &&
         std::memcmp(block.data() + begin, kText.data(), kText.size()) == 0;
}

/// Notes text `T` if its fingerprint at `at` is the text's, in the line
/// beginning at `lineBegin`. A text holds no carriage return, so a text found
/// in the block from the line's beginning on lies within the line; the same
/// holds for what `noteConnectMark` looks for after its mark.
template <unsigned T>
void noteText(std::string_view block, std::size_t lineBegin, std::size_t at, LineTexts& texts) {
  if (at < lineBegin + kFingerprintAt[T]) return;
  const std::size_t begin = at - kFingerprintAt[T];
  if (!textAt<T>(block, begin)) return;
  const std::size_t inLine = begin - lineBegin;
  if constexpr (T == kConnectMarkText) {
    noteConnectMark(block.substr(lineBegin), inLine, texts);
  } else if constexpr (T == kTimeLoggedText) {
    if (texts.timeLogged == std::string_view::npos) texts.timeLogged = inLine;
  } else if constexpr (T == kDoorText) {
    texts.door = true;
  } else if constexpr (T == kNewUserText) {
    texts.newUser = true;
  } else if constexpr (T == kUploadText) {
    texts.upload = true;
  } else if constexpr (T == kLocalLogonText) {
    texts.localLogon = true;
  } else if constexpr (T == kDownloadText) {
    texts.download = true;
  } else {
    texts.message = true;
  }
}

/// Notes the texts whose fingerprint begins at `at` of the block.
void noteCandidate(std::string_view block, std::size_t lineBegin, std::size_t at,
                   LineTexts& texts) {
  if (at + kFingerprintLength > block.size()) return;
  const unsigned found = fingerprintTexts(block[at], block[at + 1], block[at + 2]);
  [&]<unsigned... T>(std::integer_sequence<unsigned, T...>) {
    ((found & (1u << T) ? noteText<T>(block, lineBegin, at, texts) : void()), ...);
  }(std::make_integer_sequence<unsigned, kLineTexts.size()>());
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
        const std::string_view line = block.substr(lineBegin, lineEnd - lineBegin);
        lineBegin = lineEnd + 1;
        if (lineBegin < block.size() && block[lineBegin] == '\n') ++lineBegin;
        ++done.lines;
        const bool began = addLineTexts(line, texts, localLogons, totals, counts);
        texts = LineTexts{};
        if (began || lineBegin >= size) {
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
  addCounts(counts, totals, tallies);
  done.bytes = lineBegin;
  return done;
}

ClassifiedLines classifyNextLines(LineReader& reader, const LocalLogonClasses& localLogons,
                                  RunTotals& totals, NodeTallies& tallies, int& step) {
  step = 64;
  if (const std::string_view lines = reader.plainLines(); !lines.empty()) {
    step = 65;
    const ClassifiedLines done = classifyLines(lines, localLogons, totals, tallies);
    reader.consume(done.bytes);
    return done;
  }
  const std::string_view line = reader.readLine();
  step = 65;
  return {0, 1, classifyLine(line, localLogons, totals, tallies)};
}
