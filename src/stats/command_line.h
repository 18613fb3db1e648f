#pragma once

#include <optional>
#include <string>
#include <vector>

#include "history/history_queries.h"

/// What the command line of tallix-stats asks for.
struct StatsCommandLine {
  enum class Form { kTable, kJson, kCsv };
  /// What is shown: the state file, or a query of the history.
  enum class Query { kStateFile, kDays, kMonths, kYears, kTop, kEvents };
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
};

/// Reads the arguments after the program's name. Throws `UsageError` for an
/// unknown option, a missing folder after -C, two forms, two queries, two
/// files, a value that is no node, count or day, a range that ends before it
/// begins, or a filter without a query of the history.
StatsCommandLine parseStatsCommandLine(const std::vector<std::string>& arguments);
