#include "maintenance/pending_reset.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

// Progress stays at its defaults, node 1 and untouched, which the line shows as "001 U".
PendingReset backupOfThreeLogs() {
  PendingReset reset;
  reset.kind = PendingReset::Kind::kBackup;
  reset.date = "12-22-2026";
  reset.time = "18:00:00";
  reset.logCount = 3;
  return reset;
}

TEST(PendingReset, IsOneLineOfOneLengthWhateverItsProgress) {
  PendingReset reset = backupOfThreeLogs();
  const std::string begun = encodePendingReset(reset);
  EXPECT_EQ(begun, "TALLIX pending reset v2 B 12-22-2026 18:00:00 003 001 U - " +
                       std::string(20, '-') + " " + std::string(20, '-') + " " +
                       std::string(20, '-') + " 00 " + std::string(128, '-') + "\n");
  reset.kind = PendingReset::Kind::kDeletion;
  reset.logCount = 255;
  reset.nextNode = 255;
  reset.nextUntouched = false;
  reset.noted = PendingReset::Noted::kLog;
  reset.nextLog = {.identity = FileIdentity{.device = UINT64_MAX, .inode = 12},
                   .length = INT64_MAX,
                   .tail = std::string(64, '\xff')};
  const std::string done = encodePendingReset(reset);
  EXPECT_EQ(done,
            "TALLIX pending reset v2 D 12-22-2026 18:00:00 255 255 M L 18446744073709551615 "
            "00000000000000000012 09223372036854775807 64 " +
                std::string(128, 'f') + "\n");
  EXPECT_EQ(done.size(), begun.size());
  EXPECT_LT(done.size(), 512u) << "one sector, written whole";
}

// A record an earlier version left, of the earlier form, still tells the
// reset to finish, and says nothing of the log it was about to take.
TEST(PendingReset, ReadsARecordOfTheEarlierForm) {
  const auto read = decodePendingReset("TALLIX pending reset D 12-22-2026 18:00:00 003 002 M\n");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->kind, PendingReset::Kind::kDeletion);
  EXPECT_EQ(read->date, "12-22-2026");
  EXPECT_EQ(read->time, "18:00:00");
  EXPECT_EQ(read->logCount, 3);
  EXPECT_EQ(read->nextNode, 2);
  EXPECT_FALSE(read->nextUntouched);
  EXPECT_EQ(read->noted, PendingReset::Noted::kNothing);
}

TEST(PendingReset, ReadsBackWhatWasWritten) {
  using Noted = PendingReset::Noted;
  struct Noting {
    Noted noted;
    NotedLog log;
  };
  const Noting notings[] = {
      {Noted::kNothing, {}},
      {Noted::kNoLog, {}},
      {Noted::kLog, {.identity = std::nullopt, .length = 0, .tail = ""}},
      {Noted::kLog, {.identity = FileIdentity{2049, 131077}, .length = 5, .tail = "ab\r\n\0"}},
      {Noted::kLog,
       {.identity = FileIdentity{0, 1}, .length = 1 << 30, .tail = std::string(64, '\x80')}},
  };
  for (int next : {1, 2, 4}) {
    for (bool untouched : {false, true}) {
      for (const Noting& noting : notings) {
        PendingReset reset = backupOfThreeLogs();
        reset.nextNode = next;
        reset.nextUntouched = untouched;
        reset.noted = noting.noted;
        reset.nextLog = noting.log;
        const std::string bytes = encodePendingReset(reset);
        SCOPED_TRACE(bytes);
        const auto read = decodePendingReset(bytes);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->kind, reset.kind);
        EXPECT_EQ(read->date, reset.date);
        EXPECT_EQ(read->time, reset.time);
        EXPECT_EQ(read->logCount, 3);
        EXPECT_EQ(read->nextNode, next);
        EXPECT_EQ(read->nextUntouched, untouched);
        EXPECT_EQ(read->noted, noting.noted);
        EXPECT_EQ(read->nextLog.identity, noting.log.identity);
        EXPECT_EQ(read->nextLog.length, noting.log.length);
        EXPECT_EQ(read->nextLog.tail, noting.log.tail);
      }
    }
  }
}

TEST(PendingReset, AnythingButAWholeRecordIsNone) {
  const std::string whole = "TALLIX pending reset B 12-22-2026 18:00:00 003 002 U\n";
  // The first three entries and the last have the wrong length. The others have the full 53 bytes,
  // so the length check lets them through and a later check must refuse them; those spelled out
  // each differ from a valid record in one field.
  const std::string cases[] = {
      "",
      whole.substr(0, 30),                                       // cut off while written
      whole.substr(0, whole.size() - 1),                         // its line end missing
      std::string(whole.size(), '\0'),                           // never written
      "TALLIX pending reset X 12-22-2026 18:00:00 003 002 U\n",  // no such reset
      "TALLIX pending reset B 12-22-2026 18:00:00 003 002 R\n",
      "TALLIX pending reset B 12/22/2026 18:00:00 003 002 U\n",
      "TALLIX pending reset B 12-22-2026 18:0a:00 003 002 U\n",
      "TALLIX pending reset B 12-22-2026 18:00:00 000 001 U\n",  // no nodes
      "TALLIX pending reset B 12-22-2026 18:00:00 256 001 U\n",  // too many
      "TALLIX pending reset B 12-22-2026 18:00:00 003 000 U\n",  // before the first node
      "TALLIX pending reset B 12-22-2026 18:00:00 003 005 U\n",  // past the last node and one
      "TALLIX pending reset B 12-22-2026 18:00:00 0x3 002 U\n",
      whole + "x",
  };
  for (const std::string& bytes : cases) {
    // Prints the record on failure, since the loop alone would not tell which one was accepted.
    EXPECT_FALSE(decodePendingReset(bytes).has_value()) << bytes;
  }
}

TEST(PendingReset, AnythingButAWholeRecordOfThePresentFormIsNone) {
  PendingReset reset = backupOfThreeLogs();
  reset.nextNode = 2;
  reset.nextUntouched = false;
  reset.noted = PendingReset::Noted::kLog;
  reset.nextLog = {.identity = FileIdentity{7, 9}, .length = 40, .tail = "ok\r\n"};
  const std::string whole = encodePendingReset(reset);
  ASSERT_TRUE(decodePendingReset(whole).has_value());
  const std::size_t noted = whole.find(" L ");
  const std::size_t tail = whole.rfind(" 04 ") + 4;
  const auto changed = [&](std::size_t at, std::string_view by) {
    return std::string(whole).replace(at, by.size(), by);
  };
  const std::string cases[] = {
      whole.substr(0, 120),                         // cut off while written
      whole.substr(0, whole.size() - 1) + " ",      // its line end missing
      changed(21, "v3"),                            // a later form
      changed(noted + 1, "X"),                      // noted neither a log nor none
      changed(noted + 3, "0000000000000000000a"),   // a device of no number
      changed(noted + 3, std::string(20, '-')),     // an inode without its device
      changed(noted + 45, std::string(20, '-')),    // a noted log of no length
      changed(noted + 45, "00000000000000000003"),  // shorter than its own tail
      changed(noted + 45, "18446744073709551615"),  // past any file's length
      changed(tail - 3, "65"),                      // a tail longer than is noted
      changed(tail - 3, "05"),                      // a byte more than the digits hold
      changed(tail, "zz"),
      changed(tail, "4F"),      // upper case is no digit of ours
      changed(tail + 8, "00"),  // a digit past the tail's length
  };
  for (const std::string& bytes : cases) {
    EXPECT_FALSE(decodePendingReset(bytes).has_value()) << bytes;
  }
}

// The run that finishes a reset takes the log it noted, however the host
// has added to it since, and leaves one the host began once it was gone.
TEST(PendingReset, KnowsTheNotedLogFromOneBegunInItsPlace) {
  const FileIdentity file{2049, 131077};
  const FileIdentity other{2049, 131078};
  const NotedLog noted{.identity = file, .length = 12, .tail = "ll\r\nby\r\n"};
  // clang-format off
  struct Case {
    const char* what;
    StandingLog standing;
    bool same;
  } cases[] = {
      {"as it was",                 {file, 12, "ll\r\nby\r\n"},   true},
      {"grown by the host",         {file, 90, "ll\r\nby\r\n"},   true},
      {"identity unknown, grown",   {std::nullopt, 90, "ll\r\nby\r\n"}, true},
      {"another file, same bytes",  {other, 12, "ll\r\nby\r\n"},  false},
      {"its number used again",     {file, 3, ""},               false},
      {"reused, longer, other end", {file, 40, "ll\r\nbz\r\n"},   false},
      {"unknown, shorter",          {std::nullopt, 11, ""},      false},
      {"unknown, other end",        {std::nullopt, 12, "xx\r\nby\r\n"}, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(isTheNotedLog(noted, c.standing), c.same) << c.what;
  }
  // A log noted empty is any log of the same file.
  EXPECT_TRUE(isTheNotedLog({.identity = file, .length = 0, .tail = ""}, {file, 30, ""}));
  EXPECT_FALSE(isTheNotedLog({.identity = file, .length = 0, .tail = ""}, {other, 0, ""}));
}

// What a run that finishes a reset may still read of the logs before they go:
// never a log the reset took, whose successor the host may have begun.
TEST(PendingReset, TellsWhichLogsStillStandAsTheyWere) {
  using Kind = PendingReset::Kind;
  // clang-format off
  struct Case {
    Kind kind;
    int nextNode;
    bool nextUntouched;
    int first;
    std::optional<int> perhaps;
  } cases[] = {
      {Kind::kBackup,   1, true,  1, std::nullopt},  // begun, no log touched
      {Kind::kBackup,   2, true,  2, std::nullopt},  // node 2's rename refused
      {Kind::kBackup,   2, false, 3, 2},             // cut off at node 2's rename
      {Kind::kDeletion, 2, false, 3, std::nullopt},  // a log at node 2 may be a new one
      {Kind::kDeletion, 1, true,  1, std::nullopt},
      {Kind::kBackup,   4, false, 4, std::nullopt},  // every log done with
      {Kind::kDeletion, 4, true,  4, std::nullopt},
  };
  // clang-format on
  for (const Case& c : cases) {
    PendingReset reset = backupOfThreeLogs();
    reset.kind = c.kind;
    reset.nextNode = c.nextNode;
    reset.nextUntouched = c.nextUntouched;
    SCOPED_TRACE(encodePendingReset(reset));
    const LogsStillThere there = logsStillThere(reset);
    EXPECT_EQ(there.first, c.first);
    EXPECT_EQ(there.perhaps, c.perhaps);
  }
}

}  // namespace
