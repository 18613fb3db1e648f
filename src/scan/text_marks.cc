/*
 * Finds the carriage returns and the fingerprint starts in runs of 64-byte words and records them
 * as two 64-bit masks per word. Three interchangeable routines do it: one byte by byte on any
 * platform, and two for x86 that take 16 or 32 bytes at a time. fastestKernel picks one by asking
 * kernelAvailable, and markWords passes the call on to the routine it is given. The AVX2 routine
 * looks bytes up in tables built here at compile time, while the scalar one uses the byte tables
 * of the header.
 */
#include "scan/text_marks.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TALLIX_X86 1
#endif

namespace {

/// The byte shuffles look kinds up eight at a time, one bit of a byte each:
/// each group of eight kinds has tables of its own.
constexpr std::size_t kKindsPerGroup = 8;
// Rounded up, so that nine kinds would take two groups.
constexpr std::size_t kGroups = (kLineKinds.size() + kKindsPerGroup - 1) / kKindsPerGroup;

/// The fingerprints' bytes split by their low and high four bits, for byte
/// shuffles: bit t % 8 of `low[t / 8][j][n]` says that byte j of kind t's
/// fingerprint has the low half n.
struct HalfTables {
  std::array<std::array<std::array<std::uint8_t, 16>, kFingerprintLength>, kGroups> low{};
  std::array<std::array<std::array<std::uint8_t, 16>, kFingerprintLength>, kGroups> high{};
};

constexpr HalfTables kTables = [] {
  HalfTables tables;
  for (std::size_t t = 0; t < kLineKinds.size(); ++t) {
    const std::size_t group = t / kKindsPerGroup;
    for (std::size_t j = 0; j < kFingerprintLength; ++j) {
      const auto c = static_cast<unsigned char>(fingerprintOf(kLineKinds[t])[j]);
      const auto bit = static_cast<std::uint8_t>(1u << t % kKindsPerGroup);
      // A byte 0x72 puts the kind's bit into low entry 2 and high entry 7; OR keeps the bits of
      // other kinds that share a half.
      tables.low[group][j][c & 15] |= bit;
      tables.high[group][j][c >> 4] |= bit;
    }
  }
  return tables;
}();

void markWordsScalar(const char* bytes, std::size_t words, WordMarks* marks) {
  for (std::size_t w = 0; w < words; ++w, bytes += kWordBytes) {
    WordMarks word;
    for (std::size_t i = 0; i < kWordBytes; ++i) {
      const std::uint64_t bit = std::uint64_t{1} << i;
      if (bytes[i] == '\r') word.lineEnds |= bit;
      // At a word's last two positions this reads into the next word, or into the 2 readable bytes
      // that must follow the last one.
      if (fingerprintTexts(bytes[i], bytes[i + 1], bytes[i + 2]) != 0) word.candidates |= bit;
    }
    marks[w] = word;
  }
}

#if TALLIX_X86

/// Sixteen bytes at a time with compares only: three per text.
void markWordsSse2(const char* bytes, std::size_t words, WordMarks* marks) {
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  __m128i fingerprints[kLineKinds.size()][kFingerprintLength];
  for (std::size_t t = 0; t < kLineKinds.size(); ++t) {
    for (std::size_t j = 0; j < kFingerprintLength; ++j) {
      fingerprints[t][j] = _mm_set1_epi8(fingerprintOf(kLineKinds[t])[j]);
    }
  }
  for (std::size_t w = 0; w < words; ++w, bytes += kWordBytes) {
    WordMarks word;
    for (std::size_t part = 0; part < kWordBytes / 16; ++part) {
      const char* at = bytes + 16 * part;
      // Loads shifted by one and two bytes put a position's three bytes into the same lane, so a
      // fingerprint that crosses a 16-byte or word boundary is still found.
      const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
      const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2));
      __m128i any = _mm_setzero_si128();
      for (const auto& fingerprint : fingerprints) {
        any = _mm_or_si128(any, _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(b0, fingerprint[0]),
                                                            _mm_cmpeq_epi8(b1, fingerprint[1])),
                                              _mm_cmpeq_epi8(b2, fingerprint[2])));
      }
      // Part 3 covers bytes 48 to 63, so its 16 mask bits move up by 48.
      const unsigned shift = static_cast<unsigned>(16 * part);
      word.candidates |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(any)))
                         << shift;
      word.lineEnds |= static_cast<std::uint64_t>(static_cast<unsigned>(
                           _mm_movemask_epi8(_mm_cmpeq_epi8(b0, carriageReturn))))
                       << shift;
    }
    marks[w] = word;
  }
}

/// The texts whose fingerprint has byte `j` in each of the 32 bytes `b`: the
/// byte looked up in the tables by its two halves with byte shuffles.
__attribute__((target("avx2"))) inline __m256i textsOfByte(__m256i b, __m256i low, __m256i high) {
  const __m256i lowHalf = _mm256_set1_epi8(15);
  // Both halves are masked to 0 to 15: the shift works on 16-bit lanes and drags in bits of the
  // neighbouring byte, and the shuffle gives 0 for an index whose top bit is set. Byte 0x72 looks
  // up low entry 2 and high entry 7.
  return _mm256_and_si256(
      _mm256_shuffle_epi8(low, _mm256_and_si256(b, lowHalf)),
      _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(b, 4), lowHalf)));
}

/// Thirty-two bytes at a time: the kinds of each of the three bytes ANDed,
/// each group of eight kinds on its own.
__attribute__((target("avx2"))) void markWordsAvx2(const char* bytes, std::size_t words,
                                                   WordMarks* marks) {
  const __m256i carriageReturn = _mm256_set1_epi8('\r');
  __m256i low[kGroups][kFingerprintLength];
  __m256i high[kGroups][kFingerprintLength];
  for (std::size_t g = 0; g < kGroups; ++g) {
    for (std::size_t j = 0; j < kFingerprintLength; ++j) {
      // The shuffle looks up within each 128-bit half separately, so both halves need a copy of
      // the 16-entry table.
      low[g][j] = _mm256_broadcastsi128_si256(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTables.low[g][j].data())));
      high[g][j] = _mm256_broadcastsi128_si256(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTables.high[g][j].data())));
    }
  }
  for (std::size_t w = 0; w < words; ++w, bytes += kWordBytes) {
    WordMarks word;
    for (std::size_t part = 0; part < kWordBytes / 32; ++part) {
      const char* at = bytes + 32 * part;
      const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
      const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
      const __m256i b2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2));
      __m256i none = _mm256_set1_epi8(-1);
      for (std::size_t g = 0; g < kGroups; ++g) {
        // A kind's bit survives only if all six half lookups hold it, which means that all three
        // bytes are exactly that kind's.
        const __m256i found =
            _mm256_and_si256(_mm256_and_si256(textsOfByte(b0, low[g][0], high[g][0]),
                                              textsOfByte(b1, low[g][1], high[g][1])),
                             textsOfByte(b2, low[g][2], high[g][2]));
        // The mask taken below reads just the top bit of a lane, while a kind may sit in any bit,
        // so lanes are first compared with zero. A lane stays all ones as long as no group finds a
        // kind there.
        none = _mm256_and_si256(none, _mm256_cmpeq_epi8(found, _mm256_setzero_si256()));
      }
      const auto noCandidate = static_cast<std::uint32_t>(_mm256_movemask_epi8(none));
      const auto ends =
          static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b0, carriageReturn)));
      const unsigned shift = static_cast<unsigned>(32 * part);
      // Inverted while still 32 bits wide: after widening, the inversion would also set the upper
      // 32 bits and mark false candidates in the word.
      word.candidates |= static_cast<std::uint64_t>(~noCandidate) << shift;
      word.lineEnds |= static_cast<std::uint64_t>(ends) << shift;
    }
    marks[w] = word;
  }
}

#endif

}  // namespace

bool kernelAvailable(MarkKernel kernel) {
  switch (kernel) {
    case MarkKernel::kScalar: return true;
#if TALLIX_X86
    case MarkKernel::kSse2: return __builtin_cpu_supports("sse2");
    case MarkKernel::kAvx2: return __builtin_cpu_supports("avx2");
#endif
    default: return false;
  }
}

MarkKernel fastestKernel() {
  static const MarkKernel fastest = [] {
    // Tried from the widest down, so the first one available is the fastest.
    for (MarkKernel kernel : {MarkKernel::kAvx2, MarkKernel::kSse2}) {
      if (kernelAvailable(kernel)) return kernel;
    }
    return MarkKernel::kScalar;
  }();
  return fastest;
}

// Availability is not checked here: on x86 an unsupported kernel would run instructions the
// processor lacks. On other platforms the vector cases drop out and the scalar routine serves them
// all.
void markWords(MarkKernel kernel, const char* bytes, std::size_t words, WordMarks* marks) {
  switch (kernel) {
#if TALLIX_X86
    case MarkKernel::kSse2: return markWordsSse2(bytes, words, marks);
    case MarkKernel::kAvx2: return markWordsAvx2(bytes, words, marks);
#endif
    default: return markWordsScalar(bytes, words, marks);
  }
}
