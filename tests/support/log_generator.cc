/*
 * Builds log text from a seeded generator and a running clock. A session picks a caller and passes
 * its lines to line, which moves the clock on before stamping each one; dateField turns the same
 * clock into a date. The order and number of random draws decide the output, so an added or moved
 * draw changes what follows for the same seed.
 */
#include "support/log_generator.h"

#include <array>
#include <string_view>

namespace {

// Keeps the last two digits: 7 gives "07" and 123 gives "23".
std::string twoDigits(unsigned value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

constexpr std::array<std::string_view, 8> kNames{"Mark Smith", "Jane Doe",  "Bob Jones",
                                                 "Alice Wong", "Tom Baker", "Sue Storm",
                                                 "Ed Norton",  "Kim Lee"};
// Every connect speed the host logs, the common ones more often.
constexpr std::array<std::string_view, 26> kSpeeds{
    "300",   "1200",  "2400",  "2400",  "4800",  "7200",  "9600",  "9600",  "12000",
    "14400", "14400", "14400", "16800", "19200", "21600", "24000", "26400", "28800",
    "28800", "28800", "31200", "33600", "33600", "38400", "57600", "115200"};
constexpr std::array<std::string_view, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 4> kDoors{"LORD", "TW2002", "BRE", "USURPER"};

}  // namespace

void LogGenerator::session(std::string& out) {
  const std::string_view name = kNames[random_.below(kNames.size())];
  if (random_.below(10) == 0) {
    line(out, std::string(name) + " on locally, " + dateField());
  } else {
    // Repeated entries act as weights: 14400 stands three times among the 26, so it is drawn about
    // three times as often as 300.
    const std::string_view speed = kSpeeds[random_.below(kSpeeds.size())];
    line(out, "Connect at " + std::string(speed) + " bps on " + dateField());
    line(out, std::string(name) + " logged on to node 1");
  }
  // Gives 0 to 7 activity lines.
  for (std::uint32_t n = random_.below(8); n > 0; --n) {
    // Drawn even for the cases that do not use it, so it is part of the fixed sequence of draws.
    const std::string number = std::to_string(random_.below(500));
    switch (random_.below(7)) {
      case 0:
        line(out, "* DOOR " + std::string(kDoors[random_.below(kDoors.size())]) + " opened");
        break;
      case 1: line(out, "F" + number + ".ZIP UPLOADED in 3 minutes"); break;
      case 2: line(out, "GAME" + number + ".ZIP downloaded from area 3"); break;
      case 3:
        line(out, "message left for " + std::string(kNames[random_.below(kNames.size())]));
        break;
      case 4: line(out, "* New user added: " + std::string(name)); break;
      case 5: line(out, "Read " + number + " messages in conference 1"); break;
      default: line(out, "Bulletin " + number + " read"); break;
    }
  }
  const std::string minutes = std::to_string(random_.below(90) + 1);
  line(out, "Signed off. Time Logged: " + minutes + " with 1 call today");
  line(out, "Off line");
  if (random_.below(20) == 0) line(out, "EVENT " + std::to_string(random_.below(9)) + " run");
}

void LogGenerator::line(std::string& out, const std::string& text) {
  // Moves on by 1 to 90 seconds, so time never stands still, though neighbouring lines may show
  // the same minute.
  seconds_ += random_.below(90) + 1;
  const unsigned ofDay = seconds_ % 86400;
  // 51909 seconds into the day gives "14:25"; the seconds are not shown.
  out += twoDigits(ofDay / 3600) + ":" + twoDigits(ofDay / 60 % 60) + " " + text + "\r\n";
}

std::string LogGenerator::dateField() const {
  // Day 45 gives "Wed, 02-18-95": 45 % 7 is 3, 45 / 28 is 1 and 45 % 28 is 17. After 336 days the
  // month returns to 01 with the same year.
  const unsigned day = seconds_ / 86400;
  // Months of 28 days keep the dates simple; 1995 began on a Sunday.
  return std::string(kDays[day % 7]) + ", " + twoDigits(day / 28 % 12 + 1) + "-" +
         twoDigits(day % 28 + 1) + "-95";
}
