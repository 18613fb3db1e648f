#pragma once

#include <string>

#include "support/e2e.h"

/// The demo board (demo/bbs) as end-to-end tests use it.

/// The clock of the demo's runs, so that its files are the same at every run.
inline constexpr const char* kDemoClock = "2026-12-23 09:00:00";

/// The bytes of the file `name` of demo/bbs.
std::string demoFile(const std::string& name);

/// The demo folder after its two runs: the first prepares TALLIX.DAT, the
/// second scans both logs and writes STATS.BBS and TALLIX.DB.
class DemoFolder : public BbsFolder {
 public:
  DemoFolder();
};
