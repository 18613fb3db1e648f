#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "errors/error.h"
#include "records/records.h"

/// Whether `operation` throws the program's error with `code` while the step
/// in progress is `step` (the step the error carries, or else `state.step`).
inline ::testing::AssertionResult failsWith(const std::function<void()>& operation, int code,
                                            int step, const RunState& state) {
  try {
    operation();
  } catch (const Error& error) {
    const int at = error.step >= 0 ? error.step : state.step;
    if (error.code == code && at == step) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "error " << error.code << " at step " << at << ", expected error " << code
           << " at step " << step;
  }
  return ::testing::AssertionFailure() << "no error, expected error " << code << " at step "
                                       << step;
}
