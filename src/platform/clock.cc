#include "platform/clock.h"

#include <ctime>

namespace {

std::string formatNow(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The longer format gives 10 characters, plus the closing NUL.
  char text[16];
  std::size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

}  // namespace

std::string SystemClock::dateText() { return formatNow("%m-%d-%Y"); }

std::string SystemClock::timeText() { return formatNow("%H:%M:%S"); }

std::string SystemClock::zoneText() { return formatNow("%Z"); }
