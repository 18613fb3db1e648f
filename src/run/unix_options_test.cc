/*
 * Tables of argument lists are put through `readUnixOptions`: accepted ones are compared field by
 * field, including the order of the remaining words, and refused ones must throw `UsageError`.
 */
#include "run/unix_options.h"

#include <gtest/gtest.h>

#include "options/option_parser.h"

TEST(UnixOptions, AreTakenOutAndTheHostsWordsStayInOrder) {
  struct Case {
    std::vector<std::string> arguments;
    bool help, version, failOnError;
    // `{}` in a case means no value, which differs from a folder with an empty name.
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
    // Names the arguments in a failure message, as all cases share the same checks.
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const UnixOptions options = readUnixOptions(c.arguments);
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(options.version, c.version);
    EXPECT_EQ(options.failOnError, c.failOnError);
    EXPECT_EQ(options.directory, c.directory);
    EXPECT_EQ(options.hostWords, c.hostWords);
  }
}

TEST(UnixOptions, ALetterOptionTallixDoesNotTakeIsRefused) {
  // Case matters: -V and -c are refused although --version and -C exist. In `{"3", "-C"}` the
  // folder is missing, and the valid word before it does not save the run. The first element
  // spells out its type so that the braced list can be deduced.
  for (std::vector<std::string> arguments :
       {std::vector<std::string>{"-x"}, {"-V"}, {"-c", "/bbs"}, {"3", "-C"}, {"--verbose", "3"}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    EXPECT_THROW(readUnixOptions(arguments), UsageError);
  }
}
