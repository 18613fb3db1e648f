// A log read in several runs for both stores, with runs killed between the
// history's commit and TALLIX.DAT's and the history lost and begun anew, against
// the same log read in one run: the history's days and its mark of the log are
// the same, and so are TALLIX.DAT's counts, to the bit. The fuzzer's bytes make
// the log (stamped lines, connect lines with dates real and not, the
// classifier's other lines, bytes of any kind) and the runs.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/config.h"
#include "days/day.h"
#include "days/day_counts.h"
#include "days/log_mark.h"
#include "fuzz_support.h"
#include "records/file_names.h"
#include "records/records.h"
#include "scan/scan_node.h"
#include "scan/spinner.h"
#include "support/fake_clock.h"
#include "support/fake_file_system.h"
#include "support/memory_console.h"
#include "support/totals_equality.h"

namespace {

/// What happens to a run, and to the stores after it.
enum class Ending {
  kComplete,
  /// Killed after the history was committed and before TALLIX.DAT was
  /// replaced: TALLIX.DAT stays as before the run.
  kHistoryOnly,
  /// Completed, and then TALLIX.DB was lost: the next run begins it anew.
  kHistoryLostAfter,
};

/// Both stores of one node, as the run keeps them between runs.
struct Stores {
  NodePosition position;
  RunTotals totals;
  NodeTallies tallies;
  LogMark mark;
  bool historyMissing = true;
  DaysCounted days;
};

template <std::size_t N>
void add(std::array<float, N>& to, const std::array<float, N>& more) {
  for (std::size_t i = 0; i < N; ++i) to[i] += more[i];
}

/// One run over the log as it is now, stored as `ending` says.
void runOn(Stores& stores, const std::string& log, const Config& config, Day runDate,
           Ending ending) {
  FakeFileSystem files;
  files.files[logFileName(config, 1)] = log;
  MemoryConsole console(false);
  FakeClock clock;
  Platform platform{console, clock, files};
  Spinner spinner(console);
  RunState state;
  HistoryLookup lookup{.markOf = [&](int) -> std::optional<LogMark> { return stores.mark; },
                       .everyLog = stores.historyMissing,
                       .runDate = runDate};
  const NodeScan found =
      scanNode(config, state, stores.totals, stores.position, 1, spinner, platform, &lookup);

  // The history first, as the run commits it.
  if (found.history) {
    for (const auto& [day, counts] : found.history->days) {
      // The store keeps no row of a day that counted nothing.
      if (counts != DayCounts{}) addCounts(stores.days[day], counts);
    }
    stores.mark = found.history->mark;
    stores.historyMissing = false;
  }
  if (ending != Ending::kHistoryOnly && found.readLines) {
    stores.position = found.position;
    const std::array<float, 12> speed = stores.totals.speed;
    const std::array<float, 7> weekday = stores.totals.weekday;
    const std::array<float, 24> hour = stores.totals.hour;
    stores.totals = found.totals;
    // The run joins the node's counts to the totals once the record is stored.
    stores.totals.speed = speed;
    stores.totals.weekday = weekday;
    stores.totals.hour = hour;
    add(stores.totals.speed, found.tallies.speed);
    add(stores.totals.weekday, found.tallies.weekday);
    add(stores.totals.hour, found.tallies.hour);
    add(stores.tallies.speed, found.tallies.speed);
    add(stores.tallies.weekday, found.tallies.weekday);
    add(stores.tallies.hour, found.tallies.hour);
  }
  if (ending == Ending::kHistoryLostAfter) {
    stores.days.clear();
    stores.mark = {};
    stores.historyMissing = true;
  }
}

std::string twoDigits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

/// A log's line of a kind the fuzzer picks, with its line end.
std::string lineOf(FuzzedDataProvider& input) {
  std::string line;
  // Mostly a stamp "hh:mm", now and then one that is none (25:00, 12:61).
  if (input.ConsumeIntegralInRange(0, 7) != 0) {
    line += twoDigits(input.ConsumeIntegralInRange(0, 25)) + ":" +
            twoDigits(input.ConsumeIntegralInRange(0, 61));
  }
  static constexpr const char* kSpeeds[] = {"300", "2400", "9600", "14400", "28800", "33600"};
  static constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr int kYears[] = {94, 95, 96, 99, 0, 26, 90, 91};
  switch (input.ConsumeIntegralInRange(0, 9)) {
    case 0:
    case 1:
      // A connect line; the date field makes a real date or does not.
      line += " Sam connected at " + std::string(input.PickValueInArray(kSpeeds)) + " bps on " +
              input.PickValueInArray(kWeekdays) + ", " +
              twoDigits(input.ConsumeIntegralInRange(0, 13)) + "-" +
              twoDigits(input.ConsumeIntegralInRange(0, 32)) + "-" +
              twoDigits(input.PickValueInArray(kYears));
      break;
    case 2: line += " Sam connected at 2400 bps on " + input.ConsumeRandomLengthString(16); break;
    case 3: line += " * DOOR LORD opened"; break;
    case 4: line += " * New user added"; break;
    case 5: line += " FILE.ZIP UPLOADED in 30 seconds"; break;
    case 6: line += " FILE.ZIP downloaded from area 1"; break;
    case 7: line += " message left for Sysop"; break;
    case 8:
      line += " Signed off. Time Logged: " + std::to_string(input.ConsumeIntegralInRange(0, 99)) +
              " with 1 calls today";
      break;
    default: line += input.ConsumeRandomLengthString(40); break;
  }
  return line + (input.ConsumeBool() ? "\r\n" : "\n");
}

/// Whether the 1-based positions `a` and `b` resume at the same line: the
/// same, or `a` just before the line feed of a CR LF that `b` is past (a run
/// that found the log ending at the carriage return stopped there, and the
/// line feed belongs to that line's end).
bool samePlace(std::int64_t a, std::int64_t b, const std::string& log) {
  if (a == b) return true;
  if (a + 1 != b || a < 2 || static_cast<std::size_t>(a) > log.size()) return false;
  const auto at = static_cast<std::size_t>(a - 1);
  return log[at] == '\n' && log[at - 1] == '\r';
}

/// The up to 64 bytes of `log` before the 1-based position `position`.
std::string bytesBefore(const std::string& log, std::int64_t position) {
  const auto end = static_cast<std::size_t>(position - 1);
  const std::size_t begin = end > kFingerprintSize ? end - kFingerprintSize : 0;
  return log.substr(begin, end - begin);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  Config config;
  const std::uint8_t digits = input.ConsumeIntegral<std::uint8_t>();
  for (char digit : {'0', '1', '2'}) {
    if ((digits >> (digit - '0') & 1) != 0) config.options += digit;
  }
  // The run's date, which no day passes: within or after the logs' dates.
  const Day runDate = *dayOfDateText("01-" + twoDigits(input.ConsumeIntegralInRange(1, 28)) + "-" +
                                     (input.ConsumeBool() ? "1995" : "2026"));
  struct Run {
    std::uint16_t cut;
    Ending ending;
  };
  std::vector<Run> runs(input.ConsumeIntegralInRange(0, 6));
  for (Run& run : runs) {
    run.cut = input.ConsumeIntegral<std::uint16_t>();
    run.ending = static_cast<Ending>(input.ConsumeIntegralInRange(0, 2));
  }
  std::string log;
  while (input.remaining_bytes() > 0 && log.size() < 4096) log += lineOf(input);

  Stores oneRun;
  runOn(oneRun, log, config, runDate, Ending::kComplete);

  // The host appends: each run finds the log longer, cut anywhere, in a line
  // or between lines; the last run finds it whole.
  std::vector<std::size_t> cuts;
  for (const Run& run : runs) cuts.push_back(run.cut % (log.size() + 1));
  std::sort(cuts.begin(), cuts.end());
  Stores pieces;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    runOn(pieces, log.substr(0, cuts[i]), config, runDate, runs[i].ending);
  }
  runOn(pieces, log, config, runDate, Ending::kComplete);

  require(pieces.days == oneRun.days, "the history's days are those of one run");
  require(pieces.mark.dayState == oneRun.mark.dayState, "the day rule goes on as after one run");
  require(samePlace(pieces.mark.readPosition, oneRun.mark.readPosition, log),
          "the history's position is that of one run");
  require(pieces.mark.fingerprint == bytesBefore(log, pieces.mark.readPosition),
          "the history's fingerprint is the log's bytes before its position");
  require(samePlace(pieces.position.readPosition, oneRun.position.readPosition, log),
          "TALLIX.DAT's position is that of one run");
  require(pieces.totals == oneRun.totals, "TALLIX.DAT's totals are those of one run");
  require(pieces.tallies == oneRun.tallies, "the node's counts are those of one run");
  return 0;
}
