#pragma once

#include <string>

#include "errors/step_scope.h"
#include "platform/clock.h"

/// A clock standing still at the date and time a test sets.
class FakeClock final : public Clock {
 public:
  std::string date = "03-15-1995";
  std::string time = "14:05:09";
  std::string zone = "UTC";
  /// The step in progress when the clock was last read; -1 before.
  int stepOfLastReading = -1;

  std::string dateText() override {
    stepOfLastReading = stepInProgress();
    return date;
  }
  std::string timeText() override {
    stepOfLastReading = stepInProgress();
    return time;
  }
  std::string zoneText() override { return zone; }
};
