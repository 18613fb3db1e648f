#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "errors/error.h"
#include "errors/step_scope.h"

/// Whether `operation` throws the program's error with `code` while the step
/// in progress is `step` (the step the error carries, or else the one it
/// failed at). The step in progress before it is in force again afterwards.
inline ::testing::AssertionResult failsWith(const std::function<void()>& operation, int code,
                                            int step) {
  StepScope before(stepInProgress());
  try {
    operation();
  } catch (const Error& error) {
    const int at = error.step >= 0 ? error.step : stepInProgress();
    if (error.code == code && at == step) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "error " << error.code << " at step " << at
                                         << ", expected error " << code << " at step " << step;
  }
  return ::testing::AssertionFailure()
         << "no error, expected error " << code << " at step " << step;
}
