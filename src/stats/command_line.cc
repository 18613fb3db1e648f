#include "stats/command_line.h"

#include "stats/stats_error.h"

namespace {

void setForm(StatsCommandLine& commandLine, StatsCommandLine::Form form, bool& formGiven) {
  if (formGiven) throw StatsError{"--json and --csv exclude each other"};
  commandLine.form = form;
  formGiven = true;
}

}  // namespace

StatsCommandLine parseStatsCommandLine(const std::vector<std::string>& arguments) {
  StatsCommandLine commandLine;
  bool formGiven = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (optionsEnded || word.empty() || word[0] != '-' || word == "-") {
      if (commandLine.stateFile) throw StatsError{"more than one state file: " + word};
      commandLine.stateFile = word;
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word == "--help" || word == "-h") {
      commandLine.help = true;
    } else if (word == "--version") {
      commandLine.version = true;
    } else if (word == "--json") {
      setForm(commandLine, StatsCommandLine::Form::kJson, formGiven);
    } else if (word == "--csv") {
      setForm(commandLine, StatsCommandLine::Form::kCsv, formGiven);
    } else if (word == "-C") {
      if (i + 1 == arguments.size()) throw StatsError{"-C needs a folder"};
      commandLine.folder = arguments[++i];
    } else if (word.starts_with("-C")) {
      commandLine.folder = word.substr(2);
    } else {
      throw StatsError{"unknown option " + word + " (see --help)"};
    }
  }
  return commandLine;
}
