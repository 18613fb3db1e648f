#include <string>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/stream_console.h"
#include "run/run.h"

int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  auto console = openStandardConsole();
  SystemClock clock;
  PosixFileSystem files;
  Platform platform{*console, clock, files};
  runTallix(tail, platform);
  // Event batch files go on whatever happened: the run's own report said it.
  return 0;
}
