/*
 * Tests how the step in progress moves through nested StepScope objects, on normal return and when
 * an exception unwinds them, and how step numbers map to configuration lines. The two workers
 * enter the same steps and differ only in how they end.
 */
#include "errors/step_scope.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "errors/steps.h"

namespace {

void stepsOfAWorker(int& seenInside) {
  StepScope steps(step::kOpenLog);
  steps.enter(step::kReadLogLine);
  seenInside = stepInProgress();
}

void failingWorker() {
  StepScope steps(step::kOpenLog);
  steps.enter(step::kReadLogLine);
  throw std::runtime_error("the log could not be read");
}

TEST(StepScope, AScopeThatEndsGivesTheCallerItsStepBack) {
  StepScope caller(step::kScanRange);
  int seenInside = 0;
  stepsOfAWorker(seenInside);
  EXPECT_EQ(seenInside, step::kReadLogLine);
  EXPECT_EQ(stepInProgress(), step::kScanRange);
}

TEST(StepScope, AnErrorPassingThroughKeepsTheStepItFailedAtUntilItIsHandled) {
  StepScope caller(step::kScanRange);
  {
    // Built before the throw, so it sees no exception in flight either at its start or at its end
    // and restores the caller's step. The worker's own scope is destroyed during unwinding and
    // leaves the failed step standing.
    StepScope handling(step::kScanRange);
    try {
      failingWorker();
    } catch (const std::runtime_error&) {
      // What the handler reads: the step of the failure, not the caller's.
      EXPECT_EQ(stepInProgress(), step::kReadLogLine);
    }
  }
  // The scope around the handled error ended normally.
  EXPECT_EQ(stepInProgress(), step::kScanRange);
}

TEST(Steps, TheConfigurationLinesAreTheStepsAfterItsOpening) {
  const struct {
    int number;
    std::optional<int> line;
  } cases[] = {{10, std::nullopt}, {11, 1},          {13, 3}, {17, 7},
               {18, std::nullopt}, {0, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(step::configLineAt(c.number), c.line);
  }
  for (int line = 1; line <= step::kConfigLineCount; ++line) {
    EXPECT_EQ(step::configLineAt(step::configLine(line)), line);
  }
}

}  // namespace
