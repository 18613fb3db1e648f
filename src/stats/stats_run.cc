#include "stats/stats_run.h"

#include <optional>

#include "config/config_file.h"
#include "errors/error.h"
#include "platform/working_directory.h"
#include "records/file_names.h"
#include "records/records.h"
#include "stats/error_text.h"
#include "stats/event_report.h"
#include "stats/period_report.h"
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
    const bool fileNamed = commandLine.stateFile || commandLine.historyFile;
    if (fileNamed && error.code == error_code::kFileNotFound) return std::nullopt;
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

std::string eventsInForm(StatsCommandLine::Form form, const HistoryFilter& filter,
                         const std::vector<HistoryEvent>& events) {
  switch (form) {
    case StatsCommandLine::Form::kJson: return eventJson(filter, events);
    case StatsCommandLine::Form::kCsv: return eventCsv(events);
    case StatsCommandLine::Form::kTable: break;
  }
  return eventTable(filter, events);
}

std::string periodsInForm(StatsCommandLine::Form form, const PeriodQuery& query,
                          const std::vector<PeriodRow>& rows) {
  switch (form) {
    case StatsCommandLine::Form::kJson: return periodJson(query, rows);
    case StatsCommandLine::Form::kCsv: return periodCsv(query, rows);
    case StatsCommandLine::Form::kTable: break;
  }
  return periodTable(query, rows);
}

/// A query of the history, read under SQLite's own locking (a run's commit
/// is waited for) from a database this never creates or writes.
std::string historyOutput(const StatsCommandLine& commandLine, const std::string& path) {
  using Query = StatsCommandLine::Query;
  const HistoryFilter& filter = commandLine.filter;
  try {
    Database database = openHistoryForReading(path);
    if (commandLine.query == Query::kEvents) {
      return eventsInForm(commandLine.form, filter, historyEvents(database, filter));
    }
    PeriodQuery query{Period::kDay, filter, std::nullopt};
    std::vector<PeriodRow> rows;
    if (commandLine.query == Query::kTop) {
      query.top = commandLine.top;
      rows = busiestDays(database, commandLine.top, filter);
    } else {
      query.period = commandLine.query == Query::kMonths  ? Period::kMonth
                     : commandLine.query == Query::kYears ? Period::kYear
                                                          : Period::kDay;
      rows = periodRows(database, query.period, filter);
    }
    return periodsInForm(commandLine.form, query, rows);
  } catch (const DatabaseError& error) {
    throw StatsError{path + ": " + error.reason};
  }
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
  if (commandLine.query != StatsCommandLine::Query::kStateFile) {
    return historyOutput(
        commandLine, commandLine.historyFile ? *commandLine.historyFile : historyFilePath(*config));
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
