// Writes a generated activity log of a busy board to standard output: about
// as many bytes as the first argument asks for, the same bytes every time.
//
// With --random-stamps the lines are the same, byte for byte but for their
// time stamps: the stamps jump between the evening and the small hours at
// random, so that every other line is more than 12 hours earlier than the one
// before it and begins a new day. The day rule meets its worst case, a new
// day at almost every line, in a log of the same size. With --random-dates
// too, every connect line names a date at random from 1991 to 2026, so that
// the days also come in no order: some 13,000 of them, each one met again and
// again.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/log_generator.h"

namespace {

void putTwoDigits(std::string& text, std::size_t at, unsigned value) {
  text[at] = static_cast<char>('0' + value / 10 % 10);
  text[at + 1] = static_cast<char>('0' + value % 10);
}

/// Rewrites the stamps and connect dates of whole lines, in place: every
/// line the generator writes begins with "hh:mm", and its lengths stay.
class StampShuffler {
 public:
  explicit StampShuffler(bool scatterDates) : scatterDates_(scatterDates) {}

  void shuffle(std::string& chunk) {
    static constexpr std::string_view kConnect = "bps on ";
    for (std::size_t start = 0; start < chunk.size();) {
      std::size_t end = chunk.find('\n', start);
      if (end == std::string::npos) end = chunk.size();
      // Evening stamps (18:00 to 23:59) and small-hours ones (00:00 to
      // 05:59) by turns: each of the latter is over 12 hours earlier.
      evening_ = !evening_;
      const unsigned minute = random_.below(360) + (evening_ ? 18 * 60 : 0);
      putTwoDigits(chunk, start, minute / 60);
      putTwoDigits(chunk, start + 3, minute % 60);
      const std::string_view line(chunk.data() + start, end - start);
      if (const std::size_t at = line.find(kConnect);
          scatterDates_ && at != std::string_view::npos) {
        // "Ddd, mm-dd-yy" after it; days up to 28 make a real date in any
        // month, and the weekday is not read.
        const std::size_t field = start + at + kConnect.size();
        const unsigned year = (91 + random_.below(36)) % 100;
        putTwoDigits(chunk, field + 5, random_.below(12) + 1);
        putTwoDigits(chunk, field + 8, random_.below(28) + 1);
        putTwoDigits(chunk, field + 11, year);
      }
      start = end + 1;
    }
  }

 private:
  bool scatterDates_;
  Lcg random_{28};
  bool evening_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  bool randomStamps = false;
  bool randomDates = false;
  int at = 1;
  for (; at < argc - 1; ++at) {
    const std::string_view option(argv[at]);
    if (option == "--random-stamps") {
      randomStamps = true;
    } else if (option == "--random-dates") {
      randomDates = true;
    } else {
      break;
    }
  }
  if (at != argc - 1 || (randomDates && !randomStamps)) {
    std::fprintf(stderr, "usage: %s [--random-stamps [--random-dates]] BYTES > ACTIVITY.1\n",
                 argv[0]);
    return 2;
  }
  const long long wanted = std::atoll(argv[argc - 1]);
  LogGenerator generator;
  StampShuffler shuffler(randomDates);
  std::string chunk;
  for (long long written = 0; written < wanted; written += static_cast<long long>(chunk.size())) {
    chunk.clear();
    while (chunk.size() < (1 << 20)) generator.session(chunk);
    if (randomStamps) shuffler.shuffle(chunk);
    if (std::fwrite(chunk.data(), 1, chunk.size(), stdout) != chunk.size()) return 1;
  }
  return 0;
}
