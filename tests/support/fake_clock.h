#pragma once

#include <string>

#include "platform/clock.h"

/// A clock standing still at the date and time a test sets.
class FakeClock final : public Clock {
 public:
  std::string date = "03-15-1995";
  std::string time = "14:05:09";

  std::string dateText() override { return date; }
  std::string timeText() override { return time; }
};
