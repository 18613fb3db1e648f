#include "stats/stats_run.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>

#include "config/config_file.h"
#include "days/day.h"
#include "errors/error.h"
#include "platform/clock.h"
#include "platform/working_directory.h"
#include "records/file_names.h"
#include "records/records.h"
#include "screen/screen.h"
#include "stats/board_name.h"
#include "stats/chart_drawing.h"
#include "stats/dashboard_figures.h"
#include "stats/error_text.h"
#include "stats/event_forms.h"
#include "stats/form_numbers.h"
#include "stats/history_charts.h"
#include "stats/iso_dates.h"
#include "stats/period_forms.h"
#include "stats/state_csv_form.h"
#include "stats/state_figures.h"
#include "stats/state_file_reading.h"
#include "stats/state_json_form.h"
#include "stats/state_table_form.h"
#include "stats/stats_error.h"
#include "stats/summary_form.h"
#include "stats/text_grid.h"
#include "stats/web_page.h"

namespace {

constexpr std::string_view kLockFileName = "TALLIX.LCK";

/// The configuration, or nothing when a state file is named and there is no
/// configuration to go with it.
std::optional<Config> configuration(const StatsCommandLine& commandLine, FileSystem& files) {
  try {
    return readConfig(files);
  } catch (const Error& error) {
    // A missing configuration is forgiven only when the command line names a file to read instead;
    // any other error ends the run even then.
    const bool fileNamed = commandLine.stateFile || commandLine.historyFile;
    if (fileNamed && error.code == error_code::kFileNotFound) return std::nullopt;
    throw StatsError{std::string(kConfigFileName) + ": " + errorText(error.code)};
  }
}

/// The folder part of a path, with its final "/", or "" for a bare name.
std::string folderPrefixOf(const std::string& path) {
  // "data/STATE" gives "data/", while "STATE" gives "", so that a lock beside it is looked for in
  // the current folder.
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

/// The events in the command line's form, written as they are read. The
/// table's columns are as wide as their widest cell: it reads the events
/// twice, in one read transaction so that a run's commit between the two
/// cannot change them.
void writeEvents(StatsCommandLine::Form form, const HistoryFilter& filter, Database& database,
                 TextOutput& output) {
  std::unique_ptr<EventForm> events;
  switch (form) {
    case StatsCommandLine::Form::kJson: events = eventJsonForm(filter, output); break;
    case StatsCommandLine::Form::kCsv: events = eventCsvForm(output); break;
    case StatsCommandLine::Form::kTable:
    case StatsCommandLine::Form::kHtml:
    case StatsCommandLine::Form::kPng: break;
  }
  database.exec("BEGIN");
  if (!events) {
    EventTableWidths widths;
    forEachHistoryEvent(database, filter, [&](const HistoryEvent& event) { widths.add(event); });
    events = eventTableForm(filter, widths.widths(), output);
  }
  forEachHistoryEvent(database, filter, [&](const HistoryEvent& event) { events->add(event); });
  database.exec("COMMIT");
  events->finish();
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

/// What tallix-stats says of a history it cannot use: the configuration's
/// damaged TALLIX.DB is the next run's to keep aside.
StatsError historyError(const std::string& path, const DatabaseError& error,
                        bool configurationsHistory) {
  if (error.kind == DatabaseError::Kind::kNotValid) {
    return StatsError{configurationsHistory ? std::string(kDamagedHistoryText)
                                            : path + " is damaged: " + error.reason};
  }
  return StatsError{path + ": " + error.reason};
}

/// A sum that saturated, said once on standard error.
void noteSaturation(bool saturated, std::string& notes) {
  if (saturated) notes += std::string(kSaturatedSumText) + "\n";
}

/// A query of the history, read under SQLite's own locking (a run's commit
/// is waited for) from a database this never creates or writes.
void writeHistory(const StatsCommandLine& commandLine, const std::string& path,
                  bool configurationsHistory, std::string& notes, FileSystem& files,
                  TextOutput& output) {
  using Query = StatsCommandLine::Query;
  try {
    Database database = openHistoryForReading(files, path);
    if (commandLine.query == Query::kEvents) {
      writeEvents(commandLine.form, commandLine.filter, database, output);
      return;
    }
    const HistoryFilter filter = withinHistory(commandLine.filter, historyDays(database));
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
    noteSaturation(
        std::any_of(rows.begin(), rows.end(),
                    [](const PeriodRow& row) { return reachesLargestCount(row.counts); }),
        notes);
    output.write(periodsInForm(commandLine.form, query, rows));
  } catch (const DatabaseError& error) {
    throw historyError(path, error, configurationsHistory);
  }
}

/// A failed file operation as tallix-stats says it: the file and the meaning
/// of its error code.
StatsError fileError(const std::string& path, const Error& error) {
  return StatsError{path + ": " + errorText(error.code)};
}

/// The history's charts for the filter's node over the report's range, its
/// ends brought within the history's days.
std::vector<ChartSeries> chartsOf(const std::string& path, bool configurationsHistory,
                                  const HistoryFilter& filter, Day today, std::string& notes,
                                  FileSystem& files) {
  try {
    Database database = openHistoryForReading(files, path);
    const HistoryFilter within = withinHistory(filter, historyDays(database));
    std::vector<ChartSeries> charts = historyCharts(database, within, reportRange(within, today));
    bool saturated = false;
    for (const ChartSeries& series : charts) {
      for (const ChartBar& bar : series.bars) saturated = saturated || bar.value == kLargestCount;
    }
    noteSaturation(saturated, notes);
    return charts;
  } catch (const DatabaseError& error) {
    throw historyError(path, error, configurationsHistory);
  }
}

/// The system clock's moment: today, the end of the charts when --end is
/// not given, and the time the page or picture was made.
struct Now {
  Day day;
  std::string text;  ///< "2026-12-23 10:00:00 UTC"
};

Now now() {
  SystemClock clock;
  const std::string date = clock.dateText();
  const std::string time = clock.timeText();
  const std::optional<Day> day = dayOfDateText(date);
  if (!day) throw StatsError{"the system clock's date is no day: " + date};
  const std::string zone = clock.zoneText();
  return {*day, isoText(*day) + " " + time + (zone.empty() ? "" : " " + zone)};
}

/// The configuration's files, or the ones the command line names: the state
/// file and its lock.
struct StateFilePaths {
  std::string stateFile;
  std::string lockFile;
};

StateFilePaths stateFilePaths(const StatsCommandLine& commandLine,
                              const std::optional<Config>& config) {
  // Both paths come from the configuration here, so a caller without a named state file must pass
  // one.
  if (!commandLine.stateFile) return {stateFilePath(*config), lockFilePath(*config)};
  // The name is a view of a whole string literal, so its data ends in a NUL and can be appended as
  // a C string.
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

/// The totals of the state file as the page shows them, whole.
PageTotals pageTotals(const StateFigures& figures) {
  const RunTotals& totals = figures.totals;
  std::optional<std::string> since = isoDateTime(figures.startDate, figures.startTime);
  if (since) (*since)[10] = ' ';
  return {since.value_or(printable(figures.startDate + " " + figures.startTime)),
          wholeCount(figures.totalCalls),
          wholeCount(totals.messages),
          wholeCount(totals.uploads),
          wholeCount(totals.downloads),
          wholeCount(totals.doors),
          wholeCount(totals.newUsers),
          wholeCount(totals.minutesLogged)};
}

/// The latest `count` events of the filter's days, the newest first.
std::vector<HistoryEvent> latestEvents(Database& database, const HistoryFilter& filter, int count) {
  std::deque<HistoryEvent> latest;
  forEachHistoryEvent(database, filter, [&](const HistoryEvent& event) {
    latest.push_back(event);
    if (latest.size() > static_cast<std::size_t>(count)) latest.pop_front();
  });
  return {latest.rbegin(), latest.rend()};
}

/// The history's part of the page: the charts over the report's range, the
/// headline of the days up to today, the busiest days and the latest events.
PageHistory pageHistory(const std::string& path, const HistoryFilter& filter, Day today,
                        std::string& notes, FileSystem& files) {
  try {
    Database database = openHistoryForReading(files, path);
    // One read transaction: a run's commit between the queries cannot make
    // the charts and the headline disagree.
    database.exec("BEGIN");
    const HistoryFilter within = withinHistory(filter, historyDays(database));
    const ReportRange range = reportRange(within, today);
    PageHistory history;
    history.charts = historyCharts(database, within, range);
    const HistoryFilter node{filter.node, std::nullopt, std::nullopt};
    history.busiestDays = busiestDays(database, kPageBusiestDays, node);
    const HistoryFilter recent{filter.node, headlineFirstDay(today), today};
    history.headline = headline(
        periodRows(database, Period::kDay, recent), today,
        history.busiestDays.empty() ? std::nullopt : std::optional(history.busiestDays.front()));
    history.latestEvents = latestEvents(
        database, HistoryFilter{filter.node, range.first, range.last}, kPageLatestEvents);
    database.exec("COMMIT");
    bool saturated = false;
    for (const ChartSeries& series : history.charts) {
      for (const ChartBar& bar : series.bars) saturated = saturated || bar.value == kLargestCount;
    }
    for (const PeriodRow& row : history.busiestDays) {
      saturated = saturated || reachesLargestCount(row.counts);
    }
    noteSaturation(saturated, notes);
    return history;
  } catch (const DatabaseError& error) {
    throw historyError(path, error, true);
  }
}

/// The web page of the configuration's display file, state file and history
/// (a page without the history's part for a board that has none yet).
std::string htmlOutput(const StatsCommandLine& commandLine, const Config& config,
                       std::optional<int> nodeCount, std::string& notes, FileSystem& files) {
  WebPage page;
  page.bbsName = config.bbsName;
  page.node = commandLine.filter.node;
  const Now made = now();
  page.madeAt = made.text;
  try {
    page.displayFile = readScreen(config.displayFileName, files);
  } catch (const Error& error) {
    throw fileError(config.displayFileName, error);
  }
  page.totals =
      pageTotals(stateFileFigures(stateFilePaths(commandLine, config), nodeCount, notes, files));
  const std::string historyPath = historyFilePath(config);
  if (files.entryExists(historyPath)) {
    page.history = pageHistory(historyPath, commandLine.filter, made.day, notes, files);
  }
  return webPage(page);
}

/// The picture of the chart that --days, --months or --hours names.
std::string pictureOutput(const StatsCommandLine& commandLine, const std::optional<Config>& config,
                          const std::string& historyPath, std::string& notes, FileSystem& files) {
  using Query = StatsCommandLine::Query;
  const std::string key = commandLine.query == Query::kMonths  ? "months"
                          : commandLine.query == Query::kHours ? "hours"
                                                               : "days";
  const Now made = now();
  const PictureCaption caption{config ? boardNameText(config->bbsName) : std::string(), made.text};
  for (const ChartSeries& series : chartsOf(historyPath, !commandLine.historyFile,
                                            commandLine.filter, made.day, notes, files)) {
    if (series.key == key) return chartPng(series, caption);
  }
  return {};
}

/// The day's summary: its counts against the average of the 30 days before
/// (as many of them as the history holds), and its events.
std::string summaryOutput(const StatsCommandLine& commandLine, const std::optional<Config>& config,
                          const std::string& path, std::string& notes, FileSystem& files) {
  using namespace std::chrono;
  try {
    Database database = openHistoryForReading(files, path);
    database.exec("BEGIN");
    DaySummary summary;
    summary.bbsName = config ? config->bbsName : std::string();
    summary.node = commandLine.filter.node;
    summary.day = commandLine.day.value_or(Day{sys_days(now().day) - days(1)});
    const HistoryFilter day{summary.node, summary.day, summary.day};
    for (const PeriodRow& row : periodRows(database, Period::kDay, day)) {
      addCounts(summary.counts, row.counts);
    }
    const std::optional<HistoryDays> held = historyDays(database);
    if (held && sys_days(held->first) < sys_days(summary.day)) {
      const Day last{sys_days(summary.day) - days(1)};
      const sys_days monthBefore = sys_days(summary.day) - days(30);
      const Day first{std::max(monthBefore, sys_days(held->first))};
      summary.averageDays = (sys_days(last) - sys_days(first)).count() + 1;
      summary.averageCalls =
          averageCalls(periodRows(database, Period::kDay, HistoryFilter{summary.node, first, last}),
                       first, last);
    }
    summary.events = historyEvents(database, day);
    database.exec("COMMIT");
    noteSaturation(reachesLargestCount(summary.counts), notes);
    return summaryText(summary);
  } catch (const DatabaseError& error) {
    throw historyError(path, error, !commandLine.historyFile);
  }
}

/// The whole output, written to `output`: the events as they are read,
/// every other form once it is whole.
void writeOutput(const StatsCommandLine& commandLine, std::string& notes, FileSystem& files,
                 TextOutput& output) {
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
    output.write(htmlOutput(commandLine, *config, nodeCount, notes, files));
    return;
  }
  const std::string historyPath = commandLine.historyFile
                                      ? *commandLine.historyFile
                                      : (config ? historyFilePath(*config) : std::string());
  if (commandLine.form == StatsCommandLine::Form::kPng) {
    output.write(pictureOutput(commandLine, config, historyPath, notes, files));
    return;
  }
  if (commandLine.query == StatsCommandLine::Query::kSummary) {
    output.write(summaryOutput(commandLine, config, historyPath, notes, files));
    return;
  }
  if (commandLine.query != StatsCommandLine::Query::kStateFile) {
    writeHistory(commandLine, historyPath, !commandLine.historyFile, notes, files, output);
    return;
  }
  output.write(
      formatted(stateFileFigures(stateFilePaths(commandLine, config), nodeCount, notes, files),
                commandLine.form));
}

/// The file that -o or --png names, replaced once its first bytes are
/// written (or, for an empty form, at its end): a fault before then leaves
/// it as it was, and so does one after, the new file never put in place.
class ReplacedFile {
 public:
  ReplacedFile(std::string path, FileSystem& files) : path_(std::move(path)), files_(files) {}

  void write(std::string_view bytes) {
    try {
      if (!replacement_) replacement_ = files_.replace(path_);
      replacement_->write(bytes);
    } catch (const Error& error) {
      throw fileError(path_, error);
    }
  }

  void commit() {
    write({});
    try {
      replacement_->commit();
    } catch (const Error& error) {
      throw fileError(path_, error);
    }
  }

 private:
  std::string path_;
  FileSystem& files_;
  std::unique_ptr<Replacement> replacement_;
};

}  // namespace

void writeStatsOutput(const StatsCommandLine& commandLine, std::string& notes, FileSystem& files,
                      const TextSink& print) {
  if (commandLine.folder) {
    try {
      changeDirectory(*commandLine.folder);
    } catch (const Error& error) {
      throw StatsError{*commandLine.folder + ": " + errorText(error.code)};
    }
  }
  const std::optional<std::string> file = commandLine.form == StatsCommandLine::Form::kPng
                                              ? std::optional(commandLine.pictureFile)
                                              : commandLine.outputFile;
  if (!file) {
    TextOutput output(print);
    writeOutput(commandLine, notes, files, output);
    output.flush();
    return;
  }
  ReplacedFile replaced(*file, files);
  TextOutput output([&](std::string_view bytes) { replaced.write(bytes); });
  writeOutput(commandLine, notes, files, output);
  output.flush();
  replaced.commit();
}

Day systemToday() { return now().day; }
