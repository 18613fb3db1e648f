#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"

/// What a run reaches of the operating system: the screen, the clock and the
/// files. The program hands the real ones to the run; tests hand fakes.
struct Platform {
  Console& console;
  Clock& clock;
  FileSystem& files;
};
