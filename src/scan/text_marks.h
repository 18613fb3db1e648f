#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "scan/line_kinds.h"

// The vector pass of the block classifier. Each text a line may contain is
// looked for by three bytes of it that lines seldom hold, its fingerprint;
// every byte where some fingerprint begins is a candidate, verified afterwards.
// One pass marks the candidates and the carriage returns of 64 bytes at a time.

/// A fingerprint is three bytes of its kind's text, from `LineKind::fingerprintAt` on.
inline constexpr std::size_t kFingerprintLength = 3;

/// The fingerprint of `kind`.
constexpr std::string_view fingerprintOf(const LineKind& kind) {
  return kind.text.substr(kind.fingerprintAt, kFingerprintLength);
}

/// Where each kind's fingerprint begins, one after another: looked up for
/// every candidate, so packed tighter than the table of kinds.
inline constexpr auto kFingerprintAt = [] {
  std::array<std::size_t, kLineKinds.size()> at{};
  for (std::size_t t = 0; t < kLineKinds.size(); ++t) at[t] = kLineKinds[t].fingerprintAt;
  return at;
}();

/// A set of kinds as the fingerprint tables hold it: the narrowest that holds
/// a bit for every kind, so that eight kinds keep byte-wide tables.
using FingerprintSet =
    std::conditional_t<kLineKinds.size() <= 8, std::uint8_t,
                       std::conditional_t<kLineKinds.size() <= 16, std::uint16_t, std::uint32_t>>;

inline constexpr std::size_t kWordBytes = 64;

/// The marks of one word of 64 bytes: bit i stands for its byte i.
struct WordMarks {
  std::uint64_t lineEnds = 0;    ///< the carriage returns
  std::uint64_t candidates = 0;  ///< where a fingerprint begins
};

/// The ways of making the marks: each gives the same marks.
enum class MarkKernel { kScalar, kSse2, kAvx2 };

/// Whether this processor runs `kernel`.
bool kernelAvailable(MarkKernel kernel);
/// The fastest kernel this processor runs, chosen once.
MarkKernel fastestKernel();

/// Marks `words` words of 64 bytes from `bytes`; the 2 bytes after them must
/// be readable too (a fingerprint may begin in a word's last bytes). `kernel`
/// must be available.
void markWords(MarkKernel kernel, const char* bytes, std::size_t words, WordMarks* marks);

/// Byte tables of the fingerprints: bit t of `kFingerprintBytes[j][c]` says
/// that byte j of kind t's fingerprint is c. One kind per bit makes the three
/// lookups exact.
inline constexpr auto kFingerprintBytes = [] {
  std::array<std::array<FingerprintSet, 256>, kFingerprintLength> bytes{};
  for (std::size_t t = 0; t < kLineKinds.size(); ++t) {
    for (std::size_t j = 0; j < kFingerprintLength; ++j) {
      bytes[j][static_cast<unsigned char>(fingerprintOf(kLineKinds[t])[j])] |=
          static_cast<FingerprintSet>(bitOf(t));
    }
  }
  return bytes;
}();

/// The kinds whose fingerprint is the three bytes `a`, `b`, `c`.
inline FingerprintSet fingerprintTexts(char a, char b, char c) {
  return kFingerprintBytes[0][static_cast<unsigned char>(a)] &
         kFingerprintBytes[1][static_cast<unsigned char>(b)] &
         kFingerprintBytes[2][static_cast<unsigned char>(c)];
}

/// Each fingerprint stands for its own kind alone: a candidate is verified
/// against one text.
static_assert(
    [] {
      for (std::size_t t = 0; t < kLineKinds.size(); ++t) {
        KindSet kinds = ~KindSet{0};
        for (std::size_t j = 0; j < kFingerprintLength; ++j) {
          kinds &=
              kFingerprintBytes[j][static_cast<unsigned char>(fingerprintOf(kLineKinds[t])[j])];
        }
        if (kinds != bitOf(t)) return false;
      }
      return true;
    }(),
    "two kinds of kLineKinds share a fingerprint: move one's fingerprintAt to other bytes");
