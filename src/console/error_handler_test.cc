/*
 * Feeds errors to handleError with a fresh RunState and checks the outcome, the screen rows, the
 * failed flag and the standard-error lines. The phase set in the state decides whether the run
 * goes on, and a StepScope supplies the step when the error carries none. The loop tests pass one
 * MissingLogs to handleError and then to reportMissingLogs, in that order, because the held lines
 * are complete only once the nodes have been handled.
 */
#include "console/error_handler.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "errors/step_scope.h"
#include "support/memory_console.h"
#include "version/version.h"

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
    // Code 53 takes the not-found branch, and only kNone falls through its phase switch to the
    // lines that set failed.
    EXPECT_EQ(handleError(console, state, Error{53}), c.outcome);
    EXPECT_EQ(console.trimmedRow(1), "         ### Activity Log for Node # 2 NOT FOUND!");
    EXPECT_EQ(state.failed, c.failed);
  }
}

TEST(ErrorHandler, AnyOtherErrorIsReportedWithTheStepInColumnFortyThree) {
  struct Case {
    // An errorStep of -1 means the error has no step of its own, so the step in progress is
    // printed; in the second case 903 wins over 26.
    int code, step, errorStep;
    ErrorPhase phase;
    Outcome outcome;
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
    StepScope inProgress(c.step);
    state.errorPhase = c.phase;
    EXPECT_EQ(handleError(console, state, Error{c.code, c.errorStep}), c.outcome);
    // The text up to # fills 30 columns and " 62 " brings the cursor to 35, so the next print zone
    // is 43. The number item begins there with a blank, which puts the step's first digit in
    // column 44.
    EXPECT_EQ(console.trimmedRow(1), c.firstLine);
    EXPECT_EQ(console.trimmedRow(2), "Version " + std::string(kProgramVersion));
    EXPECT_EQ(console.trimmedRow(3), "REPORT THIS INFO TO Velmora Co.");
    EXPECT_EQ(console.row(), 4);
    EXPECT_TRUE(state.failed);  // every error report fails the run
  }
}

TEST(ErrorHandler, AFileEndingTooSoonNamesTheConfigurationLineOnlyAtTheStepsOfTheLines) {
  const struct {
    // Configuration line n is read at step 10 + n, so 11 and 17 are the first and last steps to
    // name a line, and 10 and 18 lie just outside.
    int step;
    std::string said;
  } cases[] = {
      {11, "tallix: TALLIX.CFG ends before line 1 of 7 (error 62, step 11)"},
      {17, "tallix: TALLIX.CFG ends before line 7 of 7 (error 62, step 17)"},
      {10, "tallix: a file ended too soon (error 62, step 10)"},
      {18, "tallix: a file ended too soon (error 62, step 18)"},
      {64, "tallix: a file ended too soon (error 62, step 64)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    MemoryConsole console;
    RunState state;
    StepScope inProgress(c.step);
    handleError(console, state, Error{62});
    EXPECT_EQ(console.diagnostics(), std::vector<std::string>{c.said});
  }
}

TEST(ErrorHandler, AMissingLogOfALoopIsSaidOnlyWhenNoLogNorTheirFolderWasThere) {
  const Error missingLog{53, 55, "cannot open ACTIVITY.2: No such file or directory"};
  const std::string said =
      "tallix: cannot open ACTIVITY.2: No such file or directory (error 53, step 55)";
  struct Case {
    std::string name;
    ErrorPhase phase;
    // Preset in the MissingLogs, standing for another node handled earlier in the loop.
    bool anotherLogThere;
    bool folderThere;
    // Both lists hold everything said so far, so the same line in both means it was said once and
    // not repeated at the end.
    std::vector<std::string> atOnce, atTheEnd;
  } cases[] = {
      {"an idle node among others", ErrorPhase::kOpeningLog, true, true, {}, {}},
      // A new board, or one just reset: the host has yet to write a log.
      {"no log yet", ErrorPhase::kOpeningLog, false, true, {}, {}},
      // Most likely the data directory is wrong.
      {"no log and no folder", ErrorPhase::kOpeningLog, false, false, {}, {said}},
      {"a reset among others", ErrorPhase::kRenamingOrDeleting, true, false, {}, {}},
      {"a reset of no log yet", ErrorPhase::kRenamingOrDeleting, false, true, {}, {}},
      {"a reset with no folder", ErrorPhase::kRenamingOrDeleting, false, false, {}, {said}},
      // A file missing while the log is read was there when it was opened.
      {"gone while read", ErrorPhase::kReadingLog, false, true, {said}, {said}},
      // A missing file outside the loop's logs ends the run: said at once.
      {"no other phase", ErrorPhase::kNone, false, true, {said}, {said}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConsole console;
    RunState state;
    state.currentNode = 2;
    state.errorPhase = c.phase;
    MissingLogs missing;
    missing.someLogThere = c.anotherLogThere;
    handleError(console, state, missingLog, missing);
    EXPECT_EQ(console.trimmedRow(1), "         ### Activity Log for Node # 2 NOT FOUND!");
    EXPECT_EQ(console.diagnostics(), c.atOnce);
    // The folder matters only while a line is held and no log was there: in "a reset among others"
    // the folder is missing too, yet nothing is said.
    reportMissingLogs(console, missing, [&] { return c.folderThere; });
    EXPECT_EQ(console.diagnostics(), c.atTheEnd);
  }
}

TEST(ErrorHandler, AnErrorReportInALoopIsSaidAtOnceAndMakesTheMissingLogsQuiet) {
  MemoryConsole console;
  RunState state;
  state.errorPhase = ErrorPhase::kOpeningLog;
  MissingLogs missing;
  state.currentNode = 1;
  handleError(console, state, Error{53, 55, "cannot open ACTIVITY.1"}, missing);
  state.currentNode = 2;
  // A log that is there but may not be read.
  handleError(console, state, Error{70, 55, "cannot open ACTIVITY.2"}, missing);
  // Node 1's line is only held; node 2's error is no missing file, so it is said at once and sets
  // someLogThere.
  EXPECT_EQ(console.diagnostics(),
            std::vector<std::string>{"tallix: cannot open ACTIVITY.2 (error 70, step 55)"});
  // Even with the folder reported missing, someLogThere keeps node 1's line from being said.
  reportMissingLogs(console, missing, [] { return false; });
  EXPECT_EQ(console.diagnostics().size(), 1u);
}
