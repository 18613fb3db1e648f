#include "stats/command_line.h"

#include "options/option_parser.h"

StatsCommandLine parseStatsCommandLine(const std::vector<std::string>& arguments) {
  static constexpr OptionSpec kSpecs[] = {kDirectoryOption, kHelpOption, kVersionOption,
                                          {"json", 0, false}, {"csv", 0, false}};
  const ParsedCommandLine parsed = parseCommandLine(kSpecs, arguments);
  StatsCommandLine commandLine;
  commandLine.help = parsed.has("help");
  commandLine.version = parsed.has("version");
  commandLine.folder = parsed.value("directory");
  if (parsed.has("json") && parsed.has("csv")) throw UsageError{"--json and --csv exclude each other"};
  if (parsed.has("json")) commandLine.form = StatsCommandLine::Form::kJson;
  if (parsed.has("csv")) commandLine.form = StatsCommandLine::Form::kCsv;
  if (parsed.operands.size() > 1) throw UsageError{"more than one state file: " + parsed.operands[1]};
  if (!parsed.operands.empty()) commandLine.stateFile = parsed.operands.front();
  return commandLine;
}
