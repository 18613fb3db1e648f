#pragma once

#include <optional>
#include <string>
#include <vector>

/// What the command line of tallix-stats asks for.
struct StatsCommandLine {
  enum class Form { kTable, kJson, kCsv };
  Form form = Form::kTable;
  bool help = false;
  bool version = false;
  /// -C DIR: the folder to work in, as if started there.
  std::optional<std::string> folder;
  /// The state file named on the command line; otherwise the configuration's.
  std::optional<std::string> stateFile;
};

/// Reads the arguments after the program's name. Throws `UsageError` for an
/// unknown option, a missing folder after -C, two forms or two files.
StatsCommandLine parseStatsCommandLine(const std::vector<std::string>& arguments);
