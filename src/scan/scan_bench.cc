// The speed of log scanning: the classifier alone on typical lines, and a large
// generated log read through the line reader and classified, with and without
// the rest of a node's scan around it.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "text/line_reader.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "support/memory_console.h"
#include "scan/classifier.h"
#include "scan/log_reader.h"
#include "support/temp_folder.h"

namespace {

Config configWithOptions(const std::string& options) {
  Config config;
  config.options = options;
  return config;
}

namespace fs = std::filesystem;

/// A plain 64-bit linear congruential generator, so that a log of the same
/// bytes can be made by any tool that wants to compare its own speed.
class Lcg {
 public:
  std::uint32_t next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  std::uint32_t below(std::uint32_t n) { return next() % n; }

 private:
  std::uint64_t state_ = 1995;
};

std::string twoDigits(unsigned value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

constexpr std::array<std::string_view, 8> kNames{
    "Mark Smith", "Jane Doe", "Bob Jones", "Alice Wong",
    "Tom Baker", "Sue Storm", "Ed Norton", "Kim Lee"};
constexpr std::array<std::string_view, 10> kSpeeds{
    "2400", "9600", "14400", "14400", "16800", "19200", "28800", "28800", "33600", "115200"};
constexpr std::array<std::string_view, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 4> kDoors{"LORD", "TW2002", "BRE", "USURPER"};

/// Writes activity-log lines of one caller session after another, with a
/// clock that runs on through the days of 1995.
class LogGenerator {
 public:
  /// Appends one session (a connect or local logon, some activity, the
  /// sign-off) to `out`.
  void session(std::string& out) {
    const std::string_view name = kNames[random_.below(kNames.size())];
    if (random_.below(10) == 0) {
      line(out, std::string(name) + " on locally, " + dateField());
    } else {
      const std::string_view speed = kSpeeds[random_.below(kSpeeds.size())];
      line(out, std::string(name) + " connected at " + std::string(speed) + " bps on " + dateField());
    }
    for (std::uint32_t n = random_.below(6); n > 0; --n) {
      const std::string number = std::to_string(random_.below(500));
      switch (random_.below(6)) {
        case 0: line(out, "* DOOR " + std::string(kDoors[random_.below(kDoors.size())]) + " opened"); break;
        case 1: line(out, "FILE" + number + ".ZIP UPLOADED in " + number + " seconds"); break;
        case 2: line(out, "GAME" + number + ".ZIP downloaded from area 3"); break;
        case 3: line(out, "message left for " + std::string(kNames[random_.below(kNames.size())])); break;
        case 4: line(out, "* New user added: " + std::string(name)); break;
        default: line(out, "read " + number + " messages in conference 1"); break;
      }
    }
    const std::string minutes = std::to_string(random_.below(90) + 1);
    const std::string calls = std::to_string(random_.below(5) + 1);
    line(out, "Signed off. Time Logged: " + minutes + " with " + calls + " calls today");
    line(out, "Off line");
  }

 private:
  void line(std::string& out, const std::string& text) {
    seconds_ += random_.below(90) + 1;
    const unsigned ofDay = seconds_ % 86400;
    out += twoDigits(ofDay / 3600) + ":" + twoDigits(ofDay / 60 % 60) + ":" + twoDigits(ofDay % 60) +
           " " + text + "\r\n";
  }

  std::string dateField() {
    const unsigned day = seconds_ / 86400;
    // Months of 28 days keep the dates simple; 1995 began on a Sunday.
    return std::string(kDays[day % 7]) + ", " + twoDigits(day / 28 % 12 + 1) + "-" +
           twoDigits(day % 28 + 1) + "-95";
  }

  Lcg random_;
  unsigned seconds_ = 0;
};

std::vector<std::string> typicalLines() {
  std::string text;
  LogGenerator generator;
  while (text.size() < 64 * 1024) generator.session(text);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

void BM_ClassifyTypicalLines(benchmark::State& state) {
  const std::vector<std::string> lines = typicalLines();
  std::size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size();
  const LocalLogonClasses logons = localLogonClassesOf(configWithOptions("1"));
  for (auto _ : state) {
    RunTotals totals;
    NodeTallies tallies;
    for (const std::string& line : lines) classifyLine(line, logons, totals, tallies);
    benchmark::DoNotOptimize(totals);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
}
BENCHMARK(BM_ClassifyTypicalLines);

/// A line of text that holds none of the texts: the per-byte cost alone.
void BM_ClassifyLongPlainLine(benchmark::State& state) {
  std::string line;
  while (line.size() < static_cast<std::size_t>(state.range(0))) line += "Quick brown fox jumps, ";
  const LocalLogonClasses logons;
  for (auto _ : state) {
    RunTotals totals;
    NodeTallies tallies;
    classifyLine(line, logons, totals, tallies);
    benchmark::DoNotOptimize(totals);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_ClassifyLongPlainLine)->Arg(64)->Arg(64 * 1024);

/// A generated log of about 100 MB in a temporary folder, made once for all
/// benchmarks of the run and removed at its end.
class GeneratedLog {
 public:
  static GeneratedLog& instance() {
    static GeneratedLog log;
    return log;
  }
  const std::string& folder() const { return folder_.path(); }
  std::string path() const { return folder_.pathOf("ACTIVITY.1"); }
  std::int64_t size() const { return size_; }
  std::int64_t lines() const { return lines_; }

 private:
  static constexpr std::int64_t kSize = 100 * 1000 * 1000;

  GeneratedLog() {
    LogGenerator generator;
    std::string chunk;
    while (size_ < kSize) {
      chunk.clear();
      while (chunk.size() < (1 << 20)) generator.session(chunk);
      folder_.append("ACTIVITY.1", chunk);
      size_ += static_cast<std::int64_t>(chunk.size());
      for (char c : chunk) lines_ += c == '\n';
    }
  }

  TempFolder folder_;
  std::int64_t size_ = 0;
  std::int64_t lines_ = 0;
};

/// The line reader alone, the floor under the scan's speed.
void BM_ReadLog(benchmark::State& state) {
  const GeneratedLog& log = GeneratedLog::instance();
  for (auto _ : state) {
    const std::unique_ptr<InputFile> file = PosixFileSystem().openLog(log.path());
    LineReader reader(*file, 0, LineReader::LastLine::kLeftUnread);
    std::size_t bytes = 0;
    while (!reader.atEnd()) bytes += reader.readLine().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * log.size());
}
BENCHMARK(BM_ReadLog)->Unit(benchmark::kMillisecond);

void BM_ReadAndClassifyLog(benchmark::State& state) {
  const GeneratedLog& log = GeneratedLog::instance();
  const LocalLogonClasses logons = localLogonClassesOf(configWithOptions("1"));
  std::int64_t connectLines = 0;
  for (auto _ : state) {
    RunTotals totals;
    NodeTallies tallies;
    const std::unique_ptr<InputFile> file = PosixFileSystem().openLog(log.path());
    LineReader reader(*file, 0, LineReader::LastLine::kLeftUnread);
    while (!reader.atEnd()) classifyLine(reader.readLine(), logons, totals, tallies);
    benchmark::DoNotOptimize(totals);
    connectLines = 0;
    for (float calls : totals.speed) connectLines += static_cast<std::int64_t>(calls);
  }
  state.SetBytesProcessed(state.iterations() * log.size());
  state.counters["lines"] = static_cast<double>(log.lines());
  state.counters["calls"] = static_cast<double>(connectLines);
}
BENCHMARK(BM_ReadAndClassifyLog)->Unit(benchmark::kMillisecond);

/// The whole of a node's scan: the reader, the classifier, the console lines
/// and the stored record.
void BM_ScanNode(benchmark::State& state) {
  const GeneratedLog& log = GeneratedLog::instance();
  Config config;
  config.dataDir = log.folder() + "/";
  config.options = std::string("1");  // local logons count at 14400 bps
  SystemClock clock;
  MemoryConsole console(false);
  PosixFileSystem files;
  Platform platform{console, clock, files};
  for (auto _ : state) {
    RunState run;
    run.logCount = 1;
    RunTotals totals;
    NodeTable positions{};
    console.clear();
    scanNode(config, run, totals, positions, 1, platform);
    benchmark::DoNotOptimize(totals);
  }
  state.SetBytesProcessed(state.iterations() * log.size());
}
BENCHMARK(BM_ScanNode)->Unit(benchmark::kMillisecond);

}  // namespace
