/*
 * Runs `readUnixOptions` on tables of command lines, covering what it returns and what it refuses.
 * Accepted lines are compared with the expected fields and host words, so an option's value that
 * strayed among those words would show. Refused lines must throw `UsageError`, and those about
 * --jobs must also carry the exact message.
 */
#include "run/unix_options.h"

#include <gtest/gtest.h>

#include "options/option_parser.h"

// A value may follow its option, be joined to it (-C/bbs) or come after an equals sign. It is no
// host word even when it begins with a slash: -C /bbs 3 leaves only 3.
TEST(UnixOptions, AreTakenOutAndTheHostsWordsStayInOrder) {
  struct Case {
    std::vector<std::string> arguments;
    bool help, version, failOnError;
    std::optional<std::string> directory;
    std::vector<std::string> hostWords;
  } cases[] = {
      {{"3", "/RE"}, false, false, false, {}, {"3", "/RE"}},
      {{"--help"}, true, false, false, {}, {}},
      {{"-h", "3"}, true, false, false, {}, {"3"}},
      {{"--version"}, false, true, false, {}, {}},
      {{"-C", "/bbs", "3"}, false, false, false, "/bbs", {"3"}},
      {{"-C/bbs", "?"}, false, false, false, "/bbs", {"?"}},
      {{"--directory", "/bbs", "/rb"}, false, false, false, "/bbs", {"/rb"}},
      {{"--directory=/bbs one", "/rb"}, false, false, false, "/bbs one", {"/rb"}},
      {{"--fail-on-error", "2"}, false, false, true, {}, {"2"}},
      // Words of "-" and no letter are the host's, as ever.
      {{"-5", "%WCNODEID%", "-"}, false, false, false, {}, {"-5", "%WCNODEID%", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const UnixOptions options = readUnixOptions(c.arguments);
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(options.version, c.version);
    EXPECT_EQ(options.failOnError, c.failOnError);
    EXPECT_EQ(options.directory, c.directory);
    EXPECT_EQ(options.hostWords, c.hostWords);
  }
}

// Case matters: -c is refused although -C is taken. In 3 -C the option is known, but no folder
// follows it.
TEST(UnixOptions, ALetterOptionTallixDoesNotTakeIsRefused) {
  for (std::vector<std::string> arguments :
       {std::vector<std::string>{"-x"}, {"-V"}, {"-c", "/bbs"}, {"3", "-C"}, {"--verbose", "3"}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    EXPECT_THROW(readUnixOptions(arguments), UsageError);
  }
}

// Both ends of the range are taken, 1 and 256. --jo passes as a shortened --jobs, and in -j14 -5
// the -5 stays a host word.
TEST(UnixOptions, JobsIsAWholeNumberFromOneTo256) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<int> jobs;
    std::vector<std::string> hostWords;
  } cases[] = {
      {{"3"}, std::nullopt, {"3"}},
      {{"--jobs", "1", "3"}, 1, {"3"}},
      {{"--jobs=8"}, 8, {}},
      {{"-j", "256", "/RE"}, 256, {"/RE"}},
      {{"-j14", "-5"}, 14, {"-5"}},
      {{"--jo", "2"}, 2, {}},
      // The last mention counts, as for -C.
      {{"-j", "2", "--jobs", "3"}, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const UnixOptions options = readUnixOptions(c.arguments);
    EXPECT_EQ(options.jobs, c.jobs);
    EXPECT_EQ(options.hostWords, c.hostWords);
  }
}

// The message repeats the value as given, so " 4" shows two spaces after "not" and an empty value
// leaves nothing there. A --jobs that ends the line has no value to check and gets a different
// message.
TEST(UnixOptions, JobsOutOfRangeOrNotAWholeNumberIsRefused) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--jobs", "0"}, "--jobs takes a number from 1 to 256, not 0"},
      {{"--jobs", "257"}, "--jobs takes a number from 1 to 256, not 257"},
      {{"--jobs=x"}, "--jobs takes a number from 1 to 256, not x"},
      {{"-j", "-1"}, "--jobs takes a number from 1 to 256, not -1"},
      {{"-j", "4x"}, "--jobs takes a number from 1 to 256, not 4x"},
      {{"-j", "+4"}, "--jobs takes a number from 1 to 256, not +4"},
      {{"-j", " 4"}, "--jobs takes a number from 1 to 256, not  4"},
      {{"--jobs="}, "--jobs takes a number from 1 to 256, not "},
      {{"--jobs", "99999999999"}, "--jobs takes a number from 1 to 256, not 99999999999"},
      {{"3", "--jobs"}, "option --jobs needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    // Caught by hand because the message is compared too, not just the type. `ADD_FAILURE` does
    // not end the test, so the remaining cases still run.
    try {
      readUnixOptions(c.arguments);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      EXPECT_EQ(error.message, c.message);
    }
  }
}
