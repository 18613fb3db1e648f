#pragma once

#include <string>

/// The seven-line configuration file TALLIX.CFG, as read.
struct Config {
  std::string bbsName;          ///< line 1, trailing blanks removed
  std::string dataDir;          ///< line 3, trailing blanks removed; a prefix of file names
  std::string displayFileName;  ///< line 4, exactly as read
  std::string logCountText;     ///< line 5, exactly as read
  std::string options;          ///< line 6, exactly as read: option characters
  std::string backupPrefix;     ///< line 7, trailing blanks removed; a prefix of file names
};

/// Whether the option character `c` stands anywhere in line 6 (case-sensitive).
inline bool hasOption(const Config& config, char c) {
  return config.options.find(c) != std::string::npos;
}
