#include "stats/stats_run.h"

#include <optional>

#include "config/config_file.h"
#include "days/day.h"
#include "errors/error.h"
#include "platform/clock.h"
#include "platform/working_directory.h"
#include "records/file_names.h"
#include "records/records.h"
#include "screen/screen.h"
#include "stats/chart_drawing.h"
#include "stats/error_text.h"
#include "stats/event_forms.h"
#include "stats/history_charts.h"
#include "stats/period_forms.h"
#include "stats/state_csv_form.h"
#include "stats/state_figures.h"
#include "stats/state_file_reading.h"
#include "stats/state_json_form.h"
#include "stats/state_table_form.h"
#include "stats/stats_error.h"
#include "stats/web_page.h"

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

std::string formatted(const StateFigures& figures, StatsCommandLine::Form form) {
  switch (form) {
    case StatsCommandLine::Form::kJson: return stateJson(figures);
    case StatsCommandLine::Form::kCsv: return stateCsv(figures);
    case StatsCommandLine::Form::kTable:
    case StatsCommandLine::Form::kHtml:
    case StatsCommandLine::Form::kPng: break;
  }
  return stateTable(figures);
}

std::string eventsInForm(StatsCommandLine::Form form, const HistoryFilter& filter,
                         const std::vector<HistoryEvent>& events) {
  switch (form) {
    case StatsCommandLine::Form::kJson: return eventJson(filter, events);
    case StatsCommandLine::Form::kCsv: return eventCsv(events);
    case StatsCommandLine::Form::kTable:
    case StatsCommandLine::Form::kHtml:
    case StatsCommandLine::Form::kPng: break;
  }
  return eventTable(filter, events);
}

std::string periodsInForm(StatsCommandLine::Form form, const PeriodQuery& query,
                          const std::vector<PeriodRow>& rows) {
  switch (form) {
    case StatsCommandLine::Form::kJson: return periodJson(query, rows);
    case StatsCommandLine::Form::kCsv: return periodCsv(query, rows);
    case StatsCommandLine::Form::kTable:
    case StatsCommandLine::Form::kHtml:
    case StatsCommandLine::Form::kPng: break;
  }
  return periodTable(query, rows);
}

/// A query of the history, read under SQLite's own locking (a run's commit
/// is waited for) from a database this never creates or writes.
std::string historyOutput(const StatsCommandLine& commandLine, const std::string& path,
                          FileSystem& files) {
  using Query = StatsCommandLine::Query;
  const HistoryFilter& filter = commandLine.filter;
  try {
    Database database = openHistoryForReading(files, path);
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

/// A failed file operation as tallix-stats says it: the file and the meaning
/// of its error code.
StatsError fileError(const std::string& path, const Error& error) {
  return StatsError{path + ": " + errorText(error.code)};
}

/// The history's charts for the filter's node over `range`.
std::vector<ChartSeries> chartsOf(const std::string& path, const HistoryFilter& filter,
                                  ReportRange range, FileSystem& files) {
  try {
    Database database = openHistoryForReading(files, path);
    return historyCharts(database, filter, range);
  } catch (const DatabaseError& error) {
    throw StatsError{path + ": " + error.reason};
  }
}

/// Today, by the system's clock: the end of the charts when --end is not given.
Day today() {
  SystemClock clock;
  const std::optional<Day> day = dayOfDateText(clock.dateText());
  if (!day) throw StatsError{"the system clock's date is no day: " + clock.dateText()};
  return *day;
}

/// The configuration's files, or the ones the command line names: the state
/// file and its lock.
struct StateFilePaths {
  std::string stateFile;
  std::string lockFile;
};

StateFilePaths stateFilePaths(const StatsCommandLine& commandLine,
                              const std::optional<Config>& config) {
  if (!commandLine.stateFile) return {stateFilePath(*config), lockFilePath(*config)};
  return {*commandLine.stateFile, folderPrefixOf(*commandLine.stateFile) + kLockFileName.data()};
}

StateFigures stateFileFigures(const StateFilePaths& paths, std::optional<int> nodeCount,
                              std::string& notes, FileSystem& files) {
  StateFileBytes read = readStateFileShared(paths.stateFile, paths.lockFile, files);
  if (read.lockRefused) {
    notes += paths.lockFile + ": may not be opened here; read " + paths.stateFile +
             " without the lock\n";
  }
  try {
    return stateFigures(read.bytes, nodeCount);
  } catch (const StatsError& error) {
    throw StatsError{paths.stateFile + ": " + error.message};
  }
}

/// The web page of the configuration's display file, state file and history.
std::string htmlOutput(const StatsCommandLine& commandLine, const Config& config,
                       std::optional<int> nodeCount, std::string& notes, FileSystem& files) {
  WebPage page;
  page.bbsName = config.bbsName;
  const Day day = today();
  page.madeOn = isoText(day);
  try {
    page.displayFile = readScreen(config.displayFileName, files);
  } catch (const Error& error) {
    throw fileError(config.displayFileName, error);
  }
  page.totals =
      stateTable(stateFileFigures(stateFilePaths(commandLine, config), nodeCount, notes, files));
  page.charts = chartsOf(historyFilePath(config), commandLine.filter,
                         reportRange(commandLine.filter, day), files);
  return webPage(page);
}

/// The picture of the chart that --days, --months or --hours names.
std::string pictureOutput(const StatsCommandLine& commandLine, const std::string& historyPath,
                          FileSystem& files) {
  using Query = StatsCommandLine::Query;
  const std::string key = commandLine.query == Query::kMonths  ? "months"
                          : commandLine.query == Query::kHours ? "hours"
                                                               : "days";
  for (const ChartSeries& series :
       chartsOf(historyPath, commandLine.filter, reportRange(commandLine.filter, today()), files)) {
    if (series.key == key) return chartPng(series);
  }
  return {};
}

/// The whole output, built before anything is written.
std::string output(const StatsCommandLine& commandLine, std::string& notes, FileSystem& files) {
  const std::optional<Config> config = configuration(commandLine, files);
  std::optional<int> nodeCount;
  if (config) {
    nodeCount = logCountOf(*config);
    if (*nodeCount > kMaxNodes) {
      throw StatsError{std::string(kConfigFileName) + ": line 5 names more than " +
                       std::to_string(kMaxNodes) + " nodes"};
    }
  }
  if (commandLine.form == StatsCommandLine::Form::kHtml) {
    return htmlOutput(commandLine, *config, nodeCount, notes, files);
  }
  const std::string historyPath = commandLine.historyFile
                                      ? *commandLine.historyFile
                                      : (config ? historyFilePath(*config) : std::string());
  if (commandLine.form == StatsCommandLine::Form::kPng) {
    return pictureOutput(commandLine, historyPath, files);
  }
  if (commandLine.query != StatsCommandLine::Query::kStateFile) {
    return historyOutput(commandLine, historyPath, files);
  }
  return formatted(stateFileFigures(stateFilePaths(commandLine, config), nodeCount, notes, files),
                   commandLine.form);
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
  std::string bytes = output(commandLine, notes, files);
  const std::optional<std::string> file = commandLine.form == StatsCommandLine::Form::kPng
                                              ? std::optional(commandLine.pictureFile)
                                              : commandLine.outputFile;
  if (!file) return bytes;
  // The old file stays whole until the new one is complete.
  try {
    const std::unique_ptr<Replacement> replacement = files.replace(*file);
    replacement->write(bytes);
    replacement->commit();
  } catch (const Error& error) {
    throw fileError(*file, error);
  }
  return {};
}
