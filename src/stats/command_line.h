#pragma once

#include <optional>
#include <string>
#include <vector>

#include "history/history_queries.h"

/// What the command line of tallix-stats asks for.
struct StatsCommandLine {
  /// kHtml: the web page of the display file, the totals and the history's
  /// charts; kPng: one chart of the history as a picture.
  enum class Form { kTable, kJson, kCsv, kHtml, kPng };
  /// What is shown: the state file, or a query of the history (kHours only
  /// as a picture, kSummary only as its plain lines).
  enum class Query { kStateFile, kDays, kMonths, kYears, kTop, kEvents, kHours, kSummary };
  Form form = Form::kTable;
  Query query = Query::kStateFile;
  bool help = false;
  bool version = false;
  /// -C DIR: the folder to work in, as if started there.
  std::optional<std::string> folder;
  /// The state file named on the command line; otherwise the configuration's.
  std::optional<std::string> stateFile;
  /// The history named on the command line with a query of it; otherwise the
  /// configuration's.
  std::optional<std::string> historyFile;
  /// --top N: how many of the busiest days.
  int top = 0;
  /// --node, --begin and --end of a query of the history.
  HistoryFilter filter;
  /// --day of --summary: the day summed up (yesterday when not given).
  std::optional<Day> day;
  /// -o FILE: the file the output replaces, in place of standard output.
  std::optional<std::string> outputFile;
  /// --png FILE: the picture's file.
  std::string pictureFile;
};

/// Reads the arguments after the program's name; a day is YYYY-MM-DD, or
/// "today" or "yesterday" as `today` makes them. Throws `UsageError` for an
/// unknown option, a missing folder after -C, two forms, two queries, two
/// files, a value that is no node, count or day, a range that ends before it
/// begins, a filter without a query of the history, a query with --html, a
/// --png without --days, --months or --hours (or with -o), --hours without
/// --png, --summary with a form or --begin or --end, and --day without
/// --summary.
StatsCommandLine parseStatsCommandLine(const std::vector<std::string>& arguments, Day today);
