#pragma once

#include <string>

/// The system clock, read anew at every request.
class Clock {
 public:
  virtual ~Clock() = default;
  /// Today's local date as the 10 characters mm-dd-yyyy.
  virtual std::string dateText() = 0;
  /// The local time as the 8 characters hh:mm:ss on the 24-hour clock.
  virtual std::string timeText() = 0;
  /// The local time zone's abbreviation ("UTC", "CET"), for a reader
  /// elsewhere; empty where the system names none.
  virtual std::string zoneText() = 0;
};

/// The operating system's clock.
class SystemClock final : public Clock {
 public:
  std::string dateText() override;
  std::string timeText() override;
  std::string zoneText() override;
};
