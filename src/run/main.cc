#include <string>
#include <vector>

#include "errors/error.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/stream_console.h"
#include "platform/working_directory.h"
#include "run/run.h"
#include "run/unix_options.h"

namespace {

/// Refused options never start a run: the only exit status other than 0.
constexpr int kUsageError = 2;

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const UnixOptions options = takeUnixOptions(arguments);
  auto console = openStandardConsole();
  if (options.refused) {
    console->diagnose("tallix: unknown option " + *options.refused + "; see tallix --help");
    return kUsageError;
  }
  if (options.help) {
    printUsageScreen(*console);
    return 0;
  }
  if (options.version) {
    console->write("tallix 1.4");
    console->lineEnd();
    return 0;
  }
  if (options.directory) {
    try {
      changeDirectory(*options.directory);
    } catch (const Error& error) {
      console->diagnose("tallix: cannot change to folder " + *options.directory + " (error " +
                        std::to_string(error.code) + ")");
      return kUsageError;
    }
  }

  std::string tail;
  for (const std::string& word : arguments) {
    if (!tail.empty()) tail += ' ';
    tail += word;
  }
  SystemClock clock;
  PosixFileSystem files;
  Platform platform{*console, clock, files};
  runTallix(tail, platform);
  // Event batch files go on whatever happened: the run's own report said it.
  return 0;
}
