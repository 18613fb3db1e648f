#include "run/unix_options.h"

#include <gtest/gtest.h>

TEST(UnixOptions, AreTakenOutAndTheHostsWordsStayInOrder) {
  struct Case {
    std::vector<std::string> arguments;
    bool help, version;
    std::optional<std::string> directory, refused;
    std::vector<std::string> hostWords;
  } cases[] = {
      {{"3", "/RE"}, false, false, {}, {}, {"3", "/RE"}},
      {{"--help"}, true, false, {}, {}, {}},
      {{"-h", "3"}, true, false, {}, {}, {"3"}},
      {{"--version"}, false, true, {}, {}, {}},
      {{"-C", "/bbs", "3"}, false, false, "/bbs", {}, {"3"}},
      {{"--directory=/bbs one", "/rb"}, false, false, "/bbs one", {}, {"/rb"}},
      {{"--verbose", "3"}, false, false, {}, "--verbose", {"3"}},
      {{"3", "-C"}, false, false, {}, "-C", {"3"}},
      // Single-dash words other than -h and -C are the host's, as ever.
      {{"-5", "-c"}, false, false, {}, {}, {"-5", "-c"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    std::vector<std::string> arguments = c.arguments;
    const UnixOptions options = takeUnixOptions(arguments);
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(options.version, c.version);
    EXPECT_EQ(options.directory, c.directory);
    EXPECT_EQ(options.refused, c.refused);
    EXPECT_EQ(arguments, c.hostWords);
  }
}
