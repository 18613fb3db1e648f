/*
 * Turns the process arguments into one run, and the run's result into an exit status. Options are
 * read first: help and version end there with 0, while a refused command line or a folder that
 * cannot be entered ends with 2, before any run starts. The words left over become the command
 * tail that `runTallix` receives together with the console, clock and file system.
 */
#include <string>
#include <string_view>
#include <vector>

#include "errors/error.h"
#include "options/option_parser.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/processors.h"
#include "platform/stream_console.h"
#include "platform/working_directory.h"
#include "run/run.h"
#include "run/unix_options.h"
#include "version/version.h"

namespace {

/// A refused command line never starts a run.
constexpr int kUsageError = 2;
/// Only with --fail-on-error: the run showed an error report.
constexpr int kRunFailed = 1;

// Printed by `printLines`, so the last line needs its "\n" too, and lines stay below 80 columns,
// where the console would break them. The exit statuses named at the end must agree with
// `kUsageError` and `kRunFailed`.
constexpr std::string_view kHelp =
    "Usage: tallix [-C DIR] [--fail-on-error] [--jobs N] [NODE] [/RE | /RB | /RD]\n"
    "       tallix /? | --help | --version\n"
    "Reads what each node's activity log gained since the last run, adds it to\n"
    "the statistics in TALLIX.DAT and writes the display file for the callers.\n"
    "The settings are TALLIX.CFG's, in the current folder or in -C DIR.\n"
    "\n"
    "Run modes (the host's words, in either letter case):\n"
    "  (none)     scan the logs of nodes 1 to the node count of TALLIX.CFG\n"
    "  NODE       scan the log of node NODE (1 to 255) only\n"
    "  /RE        reset the statistics; the logs are left alone\n"
    "  /RB        rename every log to the backup prefix, then reset\n"
    "  /RD        delete every log, then reset\n"
    "  /?         the host's usage screen\n"
    "\n"
    "Options:\n"
    "  -C DIR, --directory DIR  work in DIR, as if started there\n"
    "  --fail-on-error          exit status 1 when the run showed an error report,\n"
    "                           or did nothing (another run held the lock past its\n"
    "                           wait, or the node number is none a log can have)\n"
    "  -j N, --jobs N           scan with N threads (default: the processors this\n"
    "                           process may use); the results are the same for any N\n"
    "  -h, --help               this text\n"
    "  --version                the version\n"
    "\n"
    "Exit status: 0 after every run, so that event batch files go on (with\n"
    "--fail-on-error, 1 after an error report); 2 for a command line it refuses.\n";

// Precondition: a text that is not empty ends with "\n". Without one, `find` gives npos and end +
// 1 wraps to 0, the start of the text again.
void printLines(Console& console, std::string_view text) {
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    console.write(text.substr(start, end - start));
    console.lineEnd();
    start = end + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  auto console = openStandardConsole();
  UnixOptions options;
  try {
    options = readUnixOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& error) {
    console->diagnose(usageErrorLine("tallix", error));
    return kUsageError;
  }
  if (options.help) {
    printLines(*console, kHelp);
    return 0;
  }
  if (options.version) {
    printLines(*console, "tallix " + std::string(kProgramVersion) + "\n");
    return 0;
  }
  // Comes before the run because TALLIX.CFG and a relative data directory are looked up from the
  // current folder.
  if (options.directory) {
    try {
      changeDirectory(*options.directory);
    } catch (const Error& error) {
      console->diagnose("tallix: cannot change to folder " + *options.directory + " (error " +
                        std::to_string(error.code) + ")");
      // Status 2 with or without --fail-on-error, since no run has started.
      return kUsageError;
    }
  }

  // Joined by single blanks, "5" and "/RE" give "5 /RE". The tail is split again at blanks, so an
  // argument that contains one counts as two words.
  std::string tail;
  for (const std::string& word : options.hostWords) {
    if (!tail.empty()) tail += ' ';
    tail += word;
  }
  SystemClock clock;
  PosixFileSystem files;
  Platform platform{*console, clock, files};
  const bool failed = runTallix(tail, platform, options.jobs.value_or(usableProcessors()));
  // Event batch files go on whatever happened: the run's own report said it.
  return options.failOnError && failed ? kRunFailed : 0;
}
