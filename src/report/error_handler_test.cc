/*
 * Checks what `handleError` prints, returns and marks as failed, using a console held in memory.
 * One table takes a missing file (53) through every phase; the other takes further codes through
 * the three-line report.
 */
#include "report/error_handler.h"

#include <string>

#include <gtest/gtest.h>

#include "support/memory_console.h"

// The code and the node stay the same while the phase changes, so the phase alone must account for
// each outcome.
TEST(ErrorHandler, AMissingFileIsReportedForTheCurrentNodeAndDecidedByThePhase) {
  struct Case {
    ErrorPhase phase;
    Outcome outcome;
    bool failed;  ///< only a missing file the run cannot pass over fails it
  } cases[] = {{ErrorPhase::kOpeningLog, Outcome::kNextNode, false},
               {ErrorPhase::kReadingLog, Outcome::kNextNode, false},
               {ErrorPhase::kRenamingOrDeleting, Outcome::kContinueAfterOperation, false},
               {ErrorPhase::kNone, Outcome::kEndOfRun, true}};
  for (const Case& c : cases) {
    MemoryConsole console;
    RunState state;
    state.currentNode = 2;
    state.errorPhase = c.phase;
    EXPECT_EQ(handleError(console, state, Error{53}), c.outcome);
    EXPECT_EQ(console.trimmedRow(1), "         ### Activity Log for Node # 2 NOT FOUND!");
    EXPECT_EQ(state.failed, c.failed);
  }
}

TEST(ErrorHandler, AnyOtherErrorIsReportedWithTheStepInColumnFortyThree) {
  struct Case {
    // An errorStep of -1 leaves the report to the run's `step`; 0 or more wins over it, as 903
    // does over 26.
    int code, step, errorStep;
    ErrorPhase phase;
    Outcome outcome;
    // The text up to "#" fills 30 columns and " 62 " four more, so the next 14-column print zone
    // starts at 43. That column holds the number's leading blank, and the digits 13 begin in 44.
    std::string firstLine;
  } cases[] = {
      {62, 13, -1, ErrorPhase::kNone, Outcome::kEndOfRun,
       "An Error has occured.  Error # 62          13"},
      {5, 26, 903, ErrorPhase::kNone, Outcome::kEndOfRun,
       "An Error has occured.  Error # 5           903"},
      {76, 4001, -1, ErrorPhase::kRenamingOrDeleting, Outcome::kEndOfRun,
       "An Error has occured.  Error # 76          4001"},
      // A log that cannot be opened or read costs only its own node.
      {75, 55, -1, ErrorPhase::kOpeningLog, Outcome::kNextNode,
       "An Error has occured.  Error # 75          55"},
      {57, 64, -1, ErrorPhase::kReadingLog, Outcome::kNextNode,
       "An Error has occured.  Error # 57          64"},
  };
  for (const Case& c : cases) {
    MemoryConsole console;
    RunState state;
    state.step = c.step;
    state.errorPhase = c.phase;
    EXPECT_EQ(handleError(console, state, Error{c.code, c.errorStep}), c.outcome);
    EXPECT_EQ(console.trimmedRow(1), c.firstLine);
    EXPECT_EQ(console.trimmedRow(2), "Version 1.4");
    EXPECT_EQ(console.trimmedRow(3), "REPORT THIS INFO TO Velmora Co.");
    EXPECT_EQ(console.row(), 4);
    EXPECT_TRUE(state.failed);  // every error report fails the run
  }
}
