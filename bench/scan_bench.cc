// The speed of log scanning: the classifier alone on typical lines, and a large
// generated log read through the line reader and classified, with and without
// the rest of a node's scan around it.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "scan/block_classifier.h"
#include "scan/classifier.h"
#include "scan/day_split.h"
#include "scan/scan_node.h"
#include "scan/text_marks.h"
#include "support/log_generator.h"
#include "support/memory_console.h"
#include "support/temp_folder.h"
#include "text/line_reader.h"

namespace {

Config configWithOptions(const std::string& options) {
  Config config;
  config.options = options;
  return config;
}

namespace fs = std::filesystem;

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

/// The same lines as one block, classified the fast way.
void BM_ClassifyTypicalBlock(benchmark::State& state) {
  std::string block;
  for (const std::string& line : typicalLines()) block += line + "\r\n";
  const LocalLogonClasses logons = localLogonClassesOf(configWithOptions("1"));
  for (auto _ : state) {
    RunTotals totals;
    NodeTallies tallies;
    for (std::string_view rest = block; !rest.empty();) {
      rest.remove_prefix(classifyLines(rest, logons, totals, tallies).bytes);
    }
    benchmark::DoNotOptimize(totals);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.size()));
}
BENCHMARK(BM_ClassifyTypicalBlock);

/// The vector pass alone over the same lines, in each kernel this processor
/// runs: what choosing one at run time gains.
void BM_MarkTypicalBlock(benchmark::State& state) {
  const auto kernel = static_cast<MarkKernel>(state.range(0));
  if (!kernelAvailable(kernel)) {
    state.SkipWithError("not on this processor");
    return;
  }
  std::string block;
  for (const std::string& line : typicalLines()) block += line + "\r\n";
  const std::size_t words = block.size() / kWordBytes - 1;
  std::vector<WordMarks> marks(words);
  for (auto _ : state) {
    markWords(kernel, block.data(), words, marks.data());
    benchmark::DoNotOptimize(marks.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * words * kWordBytes));
}
BENCHMARK(BM_MarkTypicalBlock)
    ->ArgName("kernel")
    ->Arg(static_cast<int>(MarkKernel::kScalar))
    ->Arg(static_cast<int>(MarkKernel::kSse2))
    ->Arg(static_cast<int>(MarkKernel::kAvx2));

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

/// The same the way a scan goes: plain lines a block at a time, for
/// TALLIX.DAT alone (state.range(0) 0) or for the history too, split by day.
void BM_ReadAndClassifyLogInBlocks(benchmark::State& state) {
  const GeneratedLog& log = GeneratedLog::instance();
  const LocalLogonClasses logons = localLogonClassesOf(configWithOptions("1"));
  const bool withHistory = state.range(0) != 0;
  const Day runDate{std::chrono::year(2026), std::chrono::month(12), std::chrono::day(24)};
  for (auto _ : state) {
    RunTotals totals;
    NodeTallies tallies;
    const std::unique_ptr<InputFile> file = PosixFileSystem().openLog(log.path());
    LineReader reader(*file, 0, LineReader::LastLine::kLeftUnread);
    StepScope steps(0);
    TwoStoreScan both{.stateFrom = 0,
                      .historyFrom = withHistory ? 0 : std::numeric_limits<std::int64_t>::max(),
                      .totals = totals,
                      .tallies = tallies,
                      .days = DayCut(DayState{}, runDate)};
    while (!reader.atEnd()) countNextLinesInBoth(reader, logons, both, steps);
    benchmark::DoNotOptimize(totals);
    benchmark::DoNotOptimize(both.days.days());
  }
  state.SetBytesProcessed(state.iterations() * log.size());
}
BENCHMARK(BM_ReadAndClassifyLogInBlocks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// The whole of a node's scan: the reader, the classifier, the console lines
/// and the spinner (the run stores the record it gives back).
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
    Spinner spinner(console);
    console.clear();
    NodeScan found = scanNode(config, run, totals, NodePosition{}, 1, spinner, platform);
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(state.iterations() * log.size());
}
BENCHMARK(BM_ScanNode)->Unit(benchmark::kMillisecond);

}  // namespace
