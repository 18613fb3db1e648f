/*
 * Runs holdsNothingNew over a table of lengths and stored positions in which each condition that
 * forces a log to be opened has a row where it alone decides.
 */
#include "scan/nothing_new.h"

#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t kLimit = 1000;

struct Case {
  const char* what;
  std::optional<std::int64_t> length;
  NodePosition stored;
  bool nothingNew;
};

// Stored positions are 1-based: {500, 501} means 500 bytes were read, since 501 - 1 reaches the
// length, while {500, 500} leaves the last byte unread.
const Case kCases[] = {
    {"read to its end at the length recorded", 500, {500, 501}, true},
    {"an empty log never read", 0, {0, 0}, true},
    {"an empty log read from the start", 0, {0, 1}, true},
    {"a position past the end", 500, {500, 900}, true},
    {"at the limit", kLimit, {kLimit, kLimit + 1}, true},
    {"the look could not tell", std::nullopt, {0, 0}, false},
    {"one byte new", 501, {500, 501}, false},
    {"the last byte unread", 500, {500, 500}, false},
    {"never read", 500, {500, 0}, false},
    {"shorter than recorded (a new log)", 400, {500, 501}, false},
    {"longer than recorded, the position past it", 600, {500, 700}, false},
    {"past the limit, held at the recorded length", kLimit + 1, {kLimit + 1, kLimit + 2}, false},
};

TEST(HoldsNothingNew, OnlyALogOfTheRecordedLengthReadToItsEnd) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(holdsNothingNew(c.length, c.stored, kLimit), c.nothingNew);
  }
}

}  // namespace
