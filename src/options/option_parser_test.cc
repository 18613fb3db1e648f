/*
 * Feeds word lists to parseCommandLine and compares the options and operands it returns, or the
 * message of the UsageError it throws, with what is expected. Two tests walk tables, one of
 * accepted command lines and one of refused ones; the other two check that a reading leaves
 * nothing behind for the next and how lookups by name answer. The tests share one constant set of
 * specs.
 */
#include "options/option_parser.h"

#include <gtest/gtest.h>

namespace {

// The names help and html both begin with h, which makes --h ambiguous, while --dir can only mean
// directory. A spec with letter 0 is reached by its long name alone.
const OptionSpec kSpecs[] = {kDirectoryOption,      kHelpOption,
                             kVersionOption,        {"fail-on-error", 0, false},
                             {"output", 'o', true}, {"html", 0, false}};

/// The options as "name=value" (or "name" alone), in the order given.
std::vector<std::string> optionTexts(const ParsedCommandLine& parsed) {
  std::vector<std::string> texts;
  for (const GivenOption& given : parsed.options) {
    // An empty value prints as the bare name, so --output= would look like an option without a
    // value here.
    texts.push_back(std::string(given.name) + (given.value.empty() ? "" : "=" + given.value));
  }
  return texts;
}

TEST(OptionParser, ReadsOptionsAndOperandsInOrder) {
  struct Case {
    std::vector<std::string> words;
    DashWords dashWords;
    std::vector<std::string> options;
    std::vector<std::string> operands;
  } cases[] = {
      {{}, DashWords::kOptions, {}, {}},
      {{"-C", "/bbs", "3"}, DashWords::kOptions, {"directory=/bbs"}, {"3"}},
      {{"-C/bbs"}, DashWords::kOptions, {"directory=/bbs"}, {}},
      {{"--directory", "/bbs"}, DashWords::kOptions, {"directory=/bbs"}, {}},
      {{"--directory=/bbs one"}, DashWords::kOptions, {"directory=/bbs one"}, {}},
      {{"--dir=/bbs"}, DashWords::kOptions, {"directory=/bbs"}, {}},
      {{"-h", "--version", "--fail-on-error"},
       DashWords::kOptions,
       {"help", "version", "fail-on-error"},
       {}},
      {{"-hC", "/bbs"}, DashWords::kOptions, {"help", "directory=/bbs"}, {}},
      // Operands keep their place among themselves wherever options stand.
      {{"3", "--html", "/RE", "-o", "out", "?"},
       DashWords::kOptions,
       {"html", "output=out"},
       {"3", "/RE", "?"}},
      {{"-", "--", "--html", "-x"}, DashWords::kOptions, {}, {"-", "--html", "-x"}},
      // The host's own dash words stay whole, also as an option's value.
      {{"-5", "/rb", "-C", "-5", "-%1", "-.5"},
       DashWords::kOperands,
       {"directory=-5"},
       {"-5", "/rb", "-%1", "-.5"}},
      {{"-C-5"}, DashWords::kOperands, {"directory=-5"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    // With kOperands, getopt_long sees the -5 after -C as 5; the parser takes the word back by its
    // index, so the value is -5 again. In -C-5 the second character is a letter, so that word goes
    // in unchanged.
    const ParsedCommandLine parsed = parseCommandLine(kSpecs, c.words, c.dashWords);
    EXPECT_EQ(optionTexts(parsed), c.options);
    EXPECT_EQ(parsed.operands, c.operands);
  }
}

TEST(OptionParser, RefusesWhatTheProgramDoesNotTakeByName) {
  struct Case {
    std::vector<std::string> words;
    DashWords dashWords;
    std::string message;
  } cases[] = {
      {{"-x"}, DashWords::kOptions, "unknown option -x"},
      {{"-V"}, DashWords::kOperands, "unknown option -V"},
      {{"-c", "/bbs"}, DashWords::kOperands, "unknown option -c"},
      {{"-hx"}, DashWords::kOptions, "unknown option -x"},
      {{"-5"}, DashWords::kOptions, "unknown option -5"},
      {{"3", "--bogus=1"}, DashWords::kOperands, "unknown option --bogus"},
      {{"--h"}, DashWords::kOptions, "unknown option --h"},  // --help or --html
      {{"-C"}, DashWords::kOperands, "option -C needs a value"},
      {{"3", "--directory"}, DashWords::kOptions, "option --directory needs a value"},
      {{"--help=yes"}, DashWords::kOptions, "option --help takes no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    try {
      parseCommandLine(kSpecs, c.words, c.dashWords);
      // The message is compared only in the handler, so a command line wrongly accepted would pass
      // unnoticed without this. It does not end the test: the remaining cases still run.
      ADD_FAILURE() << "not refused";
    } catch (const UsageError& error) {
      EXPECT_EQ(error.message, c.message);
    }
  }
}

TEST(OptionParser, EachReadingStartsAfresh) {
  // A refusal half way through must not leave the next reading at its place.
  EXPECT_THROW(parseCommandLine(kSpecs, {"-hx", "-o"}), UsageError);
  // The refusal above stops at x, inside the first word and with -o unread; this reading must
  // start again at its own first word.
  const ParsedCommandLine parsed = parseCommandLine(kSpecs, {"-o", "a", "b"});
  EXPECT_EQ(parsed.value("output"), "a");
  EXPECT_EQ(parsed.operands, std::vector<std::string>{"b"});
}

TEST(OptionParser, TheLastMentionOfAnOptionCounts) {
  const ParsedCommandLine parsed = parseCommandLine(kSpecs, {"-C", "a", "--directory=b", "--html"});
  // Both spellings are stored under the name directory, and the search runs from the back, so b is
  // found before a.
  EXPECT_EQ(parsed.value("directory"), "b");
  EXPECT_TRUE(parsed.has("html"));
  EXPECT_FALSE(parsed.has("help"));
  EXPECT_EQ(parsed.value("output"), std::nullopt);
  EXPECT_EQ(usageErrorLine("tallix", UsageError{"unknown option -x"}),
            "tallix: unknown option -x; see tallix --help");
}

}  // namespace
