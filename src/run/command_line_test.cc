/*
 * Checks that a command tail is cut into upper-cased words and then read for the node number and
 * the switches. splitCommandLine has to run before readWords, which works on the words the split
 * left in the same CommandLine.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

TEST(CommandLine, SplitsAtRunsOfBlanksAndTabsIntoAtMostTenUpperCaseWords) {
  CommandLine line;
  splitCommandLine("  3 \t /rb   a/b\"c 4 5 6 7 8 9 10 11", line);
  EXPECT_EQ(line.wordCount, 10);
  EXPECT_EQ(line.words[0], "3");
  EXPECT_EQ(line.words[1], "/RB");
  EXPECT_EQ(line.words[2], "A/B\"C");
  EXPECT_EQ(line.words[9], "10");
}

// A switch has to be a word of its own, so "/RE/RB" sets neither. "/?" counts as the tenth word
// but not as the eleventh, which the split has dropped.
TEST(CommandLine, TakesTheNodeFromWordOneAndTheSwitchesFromAnyWord) {
  struct Case {
    const char* tail;
    float node;
    bool warning, usage, re, rb, rd;
  } cases[] = {
      {"", 0, false, false, false, false, false},
      {"3", 3, false, false, false, false, false},
      {"03", 3, false, false, false, false, false},
      {"2.5", 2.5f, false, false, false, false, false},
      {"0", 0, false, false, false, false, false},
      {"-2", 0, false, false, false, false, false},
      {"ABC", 0, false, false, false, false, false},
      {"/RB", 0, false, false, false, true, false},
      {"3 /rd", 3, false, false, false, false, true},
      {"/RB /RE", 0, false, false, true, true, false},
      {"/RE/RB", 0, false, false, false, false, false},
      {"%WCNODEID%", 0, true, false, false, false, false},
      {"1% /re", 0, true, false, true, false, false},
      {"/RE ?", 0, false, true, true, false, false},
      {"1 2 3 4 5 6 7 8 9 /?", 1, false, true, false, false, false},
      {"1 2 3 4 5 6 7 8 9 10 /?", 1, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    // A fresh CommandLine for each row keeps the flags of one tail from showing up in the next.
    CommandLine line;
    splitCommandLine(c.tail, line);
    readWords(line);
    EXPECT_FLOAT_EQ(line.nodeArg, c.node);
    EXPECT_EQ(line.nodeIdWarning, c.warning);
    EXPECT_EQ(line.usageRequested, c.usage);
    EXPECT_EQ(line.switchRE, c.re);
    EXPECT_EQ(line.switchRB, c.rb);
    EXPECT_EQ(line.switchRD, c.rd);
  }
}
