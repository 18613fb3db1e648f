/*
 * Checks the marking routines against a plain search for the fingerprint texts on random bytes,
 * and the fingerprint lookup against the table of kinds. The random bytes are built from whole and
 * partial fingerprints, so that matches and near misses are frequent and fall across word
 * boundaries too.
 */
#include "scan/text_marks.h"

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

/// Random bytes thick with fingerprints, their halves and carriage returns.
std::string randomBytes(std::mt19937& random, std::size_t size) {
  // The 0xff and zero bytes exercise the ends of the lookup tables; the zero needs a counted
  // string, since a literal would end at it.
  std::vector<std::string> pieces = {"\r", "\r\n", "x", "\xff", std::string(1, '\0'), " ", "o"};
  for (const LineKind& kind : kLineKinds) {
    const std::string_view fingerprint = fingerprintOf(kind);
    pieces.emplace_back(fingerprint);
    pieces.emplace_back(fingerprint.substr(0, 2));
    pieces.emplace_back(fingerprint.substr(1));
  }
  std::string bytes;
  while (bytes.size() < size) bytes += pieces[random() % pieces.size()];
  bytes.resize(size);
  return bytes;
}

TEST(TextMarksTest, EveryKernelMarksTheCarriageReturnsAndWhereEachFingerprintBegins) {
  // A fixed seed gives the same bytes on each run, so a failing round can be repeated.
  std::mt19937 random(1995);
  constexpr std::size_t kWords = 9;
  for (int round = 0; round < 50; ++round) {
    // The 2 extra bytes let a fingerprint begin in the last word's final bytes: the comparison at
    // position 575 ends exactly at byte 578.
    const std::string bytes = randomBytes(random, kWords * kWordBytes + 2);
    std::vector<WordMarks> expected(kWords);
    for (std::size_t at = 0; at < kWords * kWordBytes; ++at) {
      const std::uint64_t bit = std::uint64_t{1} << (at % kWordBytes);
      if (bytes[at] == '\r') expected[at / kWordBytes].lineEnds |= bit;
      for (std::size_t t = 0; t < kLineKinds.size(); ++t) {
        if (bytes.compare(at, 3, kLineKinds[t].text.substr(kLineKinds[t].fingerprintAt, 3)) == 0) {
          expected[at / kWordBytes].candidates |= bit;
          EXPECT_NE(fingerprintTexts(bytes[at], bytes[at + 1], bytes[at + 2]) & (1u << t), 0u);
        }
      }
    }
    for (MarkKernel kernel : {MarkKernel::kScalar, MarkKernel::kSse2, MarkKernel::kAvx2}) {
      // The scalar kernel is available everywhere, so at least one kernel is compared.
      if (!kernelAvailable(kernel)) continue;
      SCOPED_TRACE("round " + std::to_string(round) + ", kernel " +
                   std::to_string(static_cast<int>(kernel)));
      std::vector<WordMarks> marks(kWords);
      markWords(kernel, bytes.data(), kWords, marks.data());
      for (std::size_t w = 0; w < kWords; ++w) {
        EXPECT_EQ(marks[w].lineEnds, expected[w].lineEnds) << "word " << w;
        EXPECT_EQ(marks[w].candidates, expected[w].candidates) << "word " << w;
      }
    }
  }
}

TEST(TextMarksTest, TheFingerprintsAreTheTextsOwnBytes) {
  for (std::size_t t = 0; t < kLineKinds.size(); ++t) {
    const std::string_view fingerprint = kLineKinds[t].text.substr(kLineKinds[t].fingerprintAt, 3);
    ASSERT_EQ(fingerprint.size(), 3u);
    // Equality also shows that no other kind answers to these three bytes.
    EXPECT_EQ(fingerprintTexts(fingerprint[0], fingerprint[1], fingerprint[2]), 1u << t)
        << kLineKinds[t].text;
  }
}

}  // namespace
