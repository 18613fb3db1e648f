/*
 * Fills a temporary folder with copies of the demo files and runs the program there twice.
 */
#include "support/demo_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

std::string demoFile(const std::string& name) {
  std::ifstream in(std::string(TALLIX_DEMO_FOLDER) + "/" + name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

DemoFolder::DemoFolder() {
  for (const char* name : {"TALLIX.CFG", "ACTIVITY.1", "ACTIVITY.2"}) write(name, demoFile(name));
  makeDirectory("BACKUP");
  for (int run = 0; run < 2; ++run) {
    // Recorded as a non-fatal failure, since googletest's fatal assertions cannot be used in a
    // constructor.
    if (runTallix(*this, kDemoClock).status != 0) ADD_FAILURE() << "demo run failed";
  }
}
