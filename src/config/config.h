#pragma once

#include <string>

struct RunState;

/// The seven-line configuration file TALLIX.CFG, as read.
struct Config {
  std::string bbsName;          ///< line 1, trailing blanks removed
  std::string dataDir;          ///< line 3, trailing blanks removed; a prefix of file names
  std::string displayFileName;  ///< line 4, exactly as read
  std::string logCountText;     ///< line 5, exactly as read
  std::string options;          ///< line 6, exactly as read: option characters
  std::string backupPrefix;     ///< line 7, trailing blanks removed; a prefix of file names
};

inline constexpr const char* kConfigFileName = "TALLIX.CFG";

/// Reads TALLIX.CFG in the current directory; line k is read at step 10 + k.
/// Throws 53 when it is missing and 62 when it has fewer than seven lines.
Config readConfig(RunState& state);

/// The number of nodes: the value of line 5 rounded down, at least 1, not capped.
int logCountOf(const Config& config);

/// Whether the option character `c` stands anywhere in line 6 (case-sensitive).
bool hasOption(const Config& config, char c);
