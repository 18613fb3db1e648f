// The speed and memory of a whole run: four nodes' logs read from their first
// byte, classified, stored, the display file and the common data written.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/clock.h"
#include "run/run.h"
#include "support/memory_console.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNodes = 4;
constexpr std::size_t kLogBytes = 25 * 1000 * 1000;

/// One caller's session as the host logs it.
constexpr std::string_view kSession =
    "14:05 Mark Smith connected at 14400 bps on Mon, 01-02-95\r\n"
    "14:06 Mark Smith message left for Sysop\r\n"
    "14:20 * DOOR LORD opened\r\n"
    "14:25 FILE.ZIP UPLOADED in 120 seconds\r\n"
    "14:26 GAME.ZIP downloaded from area 3\r\n"
    "14:30 Signed off. Time Logged: 25 with 3 calls today\r\n"
    "15:01 Jane Doe connected at 28800 bps on Tue, 01-03-95\r\n"
    "15:02 * New user added: Jane Doe\r\n"
    "15:40 Signed off. Time Logged: 39 with 1 calls today\r\n";

/// A BBS folder with the logs of four nodes, the program's working folder for
/// the benchmark's whole life.
class BenchmarkBbs {
 public:
  static BenchmarkBbs& instance() {
    static BenchmarkBbs bbs;
    return bbs;
  }
  ~BenchmarkBbs() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
  }
  std::int64_t logBytes() const { return logBytes_; }

 private:
  BenchmarkBbs() {
    previous_ = fs::current_path();
    folder_.write("TALLIX.CFG", "Bench BBS\r\nx\r\n\r\nSTATS.BBS\r\n" + std::to_string(kNodes) +
                                    "\r\nCNP1\r\n\r\n");
    // Written a session at a time, so that the peak memory counted below is
    // the runs' own.
    for (int node = 1; node <= kNodes; ++node) {
      std::ofstream log(folder_.pathOf("ACTIVITY." + std::to_string(node)), std::ios::binary);
      for (std::size_t written = 0; written < kLogBytes; written += kSession.size()) {
        log << kSession;
        logBytes_ += static_cast<std::int64_t>(kSession.size());
      }
    }
    fs::current_path(folder_.path());
  }

  TempFolder folder_;
  fs::path previous_;
  std::int64_t logBytes_ = 0;
};

void BM_FullRun(benchmark::State& state) {
  BenchmarkBbs& bbs = BenchmarkBbs::instance();
  SystemClock clock;
  PosixFileSystem files;
  for (auto _ : state) {
    state.PauseTiming();
    MemoryConsole resetConsole(false);
    Platform resetting{resetConsole, clock, files};
    runTallix("/RE", resetting);  // the next run reads every log whole
    state.ResumeTiming();
    MemoryConsole console(false);
    Platform scanning{console, clock, files};
    runTallix("", scanning);
    benchmark::DoNotOptimize(console.row());
  }
  state.SetBytesProcessed(state.iterations() * bbs.logBytes());
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_FullRun)->Unit(benchmark::kMillisecond);

}  // namespace
