#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "scan/line_texts.h"

// The vector pass of the block classifier. Each text a line may contain is
// looked for by three bytes of it that lines seldom hold, its fingerprint;
// every byte where some fingerprint begins is a candidate, verified afterwards.
// One pass marks the candidates and the carriage returns of 64 bytes at a time.

/// Where in each text of `kLineTexts` its fingerprint begins.
inline constexpr std::array<std::size_t, kLineTexts.size()> kFingerprintAt{
    0,  // "bps"
    2,  // "DOO"
    2,  // "New"
    5,  // "Log"
    0,  // "UPL"
    3,  // "loc"
    2,  // "wnl"
    8,  // "lef"
};
inline constexpr std::size_t kFingerprintLength = 3;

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
/// that byte j of text t's fingerprint is c. One text per bit makes the three
/// lookups exact.
inline constexpr auto kFingerprintBytes = [] {
  std::array<std::array<std::uint8_t, 256>, kFingerprintLength> bytes{};
  for (std::size_t t = 0; t < kLineTexts.size(); ++t) {
    for (std::size_t j = 0; j < kFingerprintLength; ++j) {
      bytes[j][static_cast<unsigned char>(kLineTexts[t][kFingerprintAt[t] + j])] |=
          static_cast<std::uint8_t>(1u << t);
    }
  }
  return bytes;
}();

/// The texts (bit t: `kLineTexts[t]`) whose fingerprint is the three bytes
/// `a`, `b`, `c`.
inline std::uint8_t fingerprintTexts(char a, char b, char c) {
  return kFingerprintBytes[0][static_cast<unsigned char>(a)] &
         kFingerprintBytes[1][static_cast<unsigned char>(b)] &
         kFingerprintBytes[2][static_cast<unsigned char>(c)];
}
