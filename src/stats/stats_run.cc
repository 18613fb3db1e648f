#include "stats/stats_run.h"

#include <optional>

#include "config/config_file.h"
#include "errors/error.h"
#include "platform/working_directory.h"
#include "records/file_names.h"
#include "records/records.h"
#include "stats/error_text.h"
#include "stats/report_csv.h"
#include "stats/report_json.h"
#include "stats/report_table.h"
#include "stats/state_file_reading.h"
#include "stats/stats_error.h"
#include "stats/stats_report.h"

namespace {

constexpr std::string_view kLockFileName = "TALLIX.LCK";

/// The configuration, or nothing when a state file is named and there is no
/// configuration to go with it.
std::optional<Config> configuration(const StatsCommandLine& commandLine, FileSystem& files) {
  try {
    return readConfig(files);
  } catch (const Error& error) {
    if (commandLine.stateFile && error.code == error_code::kFileNotFound) return std::nullopt;
    throw StatsError{std::string(kConfigFileName) + ": " + errorText(error.code)};
  }
}

/// The folder part of a path, with its final "/", or "" for a bare name.
std::string folderPrefixOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string formatted(const StatsReport& report, StatsCommandLine::Form form) {
  switch (form) {
    case StatsCommandLine::Form::kJson: return reportJson(report);
    case StatsCommandLine::Form::kCsv: return reportCsv(report);
    case StatsCommandLine::Form::kTable: break;
  }
  return reportTable(report);
}

}  // namespace

std::string statsOutput(const StatsCommandLine& commandLine, std::string& notes,
                        FileSystem& files) {
  if (commandLine.folder) {
    try {
      changeDirectory(*commandLine.folder);
    } catch (const Error& error) {
      throw StatsError{*commandLine.folder + ": " + errorText(error.code)};
    }
  }
  const std::optional<Config> config = configuration(commandLine, files);
  std::optional<int> nodeCount;
  if (config) {
    nodeCount = logCountOf(*config);
    if (*nodeCount > kMaxNodes) {
      throw StatsError{std::string(kConfigFileName) + ": line 5 names more than " +
                       std::to_string(kMaxNodes) + " nodes"};
    }
  }
  const std::string stateFile =
      commandLine.stateFile ? *commandLine.stateFile : stateFilePath(*config);
  const std::string lockFile = commandLine.stateFile
                                   ? folderPrefixOf(*commandLine.stateFile) + kLockFileName.data()
                                   : lockFilePath(*config);

  StateFileBytes read = readStateFileShared(stateFile, lockFile, files);
  if (read.lockRefused) {
    notes += lockFile + ": may not be opened here; read " + stateFile + " without the lock\n";
  }
  try {
    return formatted(buildReport(read.bytes, nodeCount), commandLine.form);
  } catch (const StatsError& error) {
    throw StatsError{stateFile + ": " + error.message};
  }
}
