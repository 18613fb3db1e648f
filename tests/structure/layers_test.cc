// The direction of the code's dependencies: every #include of a file under
// src/ names its own folder or one the build declares it may use, and every
// declared use points down the layers (or along one of the few sideways uses
// the flow of a run needs). A change that reaches up or sideways fails here.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

/// The layers from the top down; a folder may use folders of later layers.
const std::vector<std::vector<std::string>> kLayers = {
    {"run", "view", "stats"},
    {"maintenance", "display", "scan", "state", "history", "days", "calendar", "screen"},
    {"console"},
    {"records", "options"},
    // The configuration, which every subsystem and the run's records read,
    // beside its reader.
    {"config"},
    {"text"},
    {"platform"},
    {"errors", "version"},
};

/// Uses within one layer that the flow of a run needs. The scan and the
/// resets give what they found back to the run, which has the state file
/// store it.
const std::set<std::pair<std::string, std::string>> kSidewaysUses = {
    // The start stamped from a connect line takes its century from the
    // calendar's reading of the line's two year digits.
    {"scan", "calendar"},
    // The day of a connect line takes its century from the same reading.
    {"days", "calendar"},
    // The scan splits a log's counts by the day rule, onto a day's counts,
    // and goes on from how far the history has read the log.
    {"scan", "days"},
    // The history keeps those days, and how far it has read each log.
    {"history", "days"},
};

using Uses = std::map<std::string, std::set<std::string>>;

/// The uses declared in the build, one line "folder:used;used;..." a folder.
Uses declaredUses() {
  std::ifstream in(TALLIX_LAYERS_FILE);
  Uses uses;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::set<std::string>& used = uses[line.substr(0, colon)];
    std::stringstream list(line.substr(colon + 1));
    for (std::string folder; std::getline(list, folder, ';');) {
      if (!folder.empty()) used.insert(folder);
    }
  }
  return uses;
}

int layerOf(const std::string& folder) {
  for (std::size_t i = 0; i < kLayers.size(); ++i) {
    if (std::ranges::find(kLayers[i], folder) != kLayers[i].end()) return static_cast<int>(i);
  }
  return -1;
}

struct Include {
  std::string file;  ///< relative to src/
  int line;
  std::string folder;
};

std::vector<Include> includesUnderSrc() {
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(TALLIX_SOURCE_DIR)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cc")) continue;
    const std::string relative = fs::relative(entry.path(), TALLIX_SOURCE_DIR).string();
    std::ifstream in(entry.path());
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
      // #include "folder/file.h"
      const std::size_t hash = text.find_first_not_of(" \t");
      if (hash == std::string::npos || text.compare(hash, 8, "#include") != 0) continue;
      const std::size_t open = text.find('"', hash);
      const std::size_t slash = text.find('/', open);
      if (open == std::string::npos || slash == std::string::npos) continue;
      found.push_back({relative, number, text.substr(open + 1, slash - open - 1)});
    }
  }
  return found;
}

std::string folderOf(const std::string& relative) { return relative.substr(0, relative.find('/')); }

bool isTest(const std::string& relative) { return relative.ends_with("_test.cc"); }

TEST(Layers, EveryFolderUnderSrcIsALayerTheBuildDeclares) {
  const Uses uses = declaredUses();
  ASSERT_FALSE(uses.empty()) << "no declared uses in " << TALLIX_LAYERS_FILE;
  for (const auto& entry : fs::directory_iterator(TALLIX_SOURCE_DIR)) {
    if (!entry.is_directory()) continue;
    const std::string folder = entry.path().filename().string();
    EXPECT_NE(layerOf(folder), -1) << folder << " belongs to no layer";
    EXPECT_TRUE(uses.contains(folder)) << folder << " is not declared in the build";
  }
}

TEST(Layers, DeclaredUsesPointDownTheLayers) {
  for (const auto& [folder, used] : declaredUses()) {
    for (const std::string& other : used) {
      const bool down = layerOf(other) > layerOf(folder);
      EXPECT_TRUE(down || kSidewaysUses.contains({folder, other}))
          << folder << " uses " << other << ", which is not below it";
    }
  }
}

TEST(Layers, EveryIncludeNamesItsOwnFolderOrOneItUses) {
  const Uses uses = declaredUses();
  const std::vector<Include> includes = includesUnderSrc();
  ASSERT_FALSE(includes.empty());
  for (const Include& include : includes) {
    const std::string own = folderOf(include.file);
    if (include.folder == own) continue;
    // Tests also reach the shared test support beside the tests.
    if (include.folder == "support" && isTest(include.file)) continue;
    const auto it = uses.find(own);
    const bool declared = it != uses.end() && it->second.contains(include.folder);
    EXPECT_TRUE(declared) << include.file << ":" << include.line << " includes " << include.folder
                          << "/, which " << own << " does not use";
  }
}

}  // namespace
