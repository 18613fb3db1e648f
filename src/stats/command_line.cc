/*
 * Turns the arguments into a `StatsCommandLine`, or throws `UsageError` at the first rule they
 * break. The generic parser splits them by the option table; then one form and one query are
 * picked, each with a default when none is given. Which options go together is checked next, and
 * only then are numbers and days read. The query finally decides whether a lone operand names a
 * history or a state file. The current day comes in as a parameter, so the result does not depend
 * on a clock read here.
 */
#include "stats/command_line.h"

#include <charconv>

#include "options/option_parser.h"

namespace {

using Query = StatsCommandLine::Query;

/// The history's queries, by their option names.
constexpr std::pair<std::string_view, Query> kQueries[] = {
    {"days", Query::kDays},      {"months", Query::kMonths}, {"years", Query::kYears},
    {"top", Query::kTop},        {"events", Query::kEvents}, {"hours", Query::kHours},
    {"summary", Query::kSummary}};

using Form = StatsCommandLine::Form;

/// The forms, by their option names.
constexpr std::pair<std::string_view, Form> kForms[] = {
    {"json", Form::kJson}, {"csv", Form::kCsv}, {"html", Form::kHtml}, {"png", Form::kPng}};

/// The whole number that is all of `text`, from `low` to `high`.
int wholeNumber(const ParsedCommandLine& parsed, std::string_view option, int low, int high) {
  // The option must have been given: its value is dereferenced unchecked, so callers ask `has`
  // first.
  const std::string text = *parsed.value(option);
  int value = 0;
  // `from_chars` stops at the first character that is no digit, so "12x" yields 12 with `end` at
  // the "x"; comparing `end` with the end of the text refuses it. A number too large for an int
  // comes back as an error.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < low ||
      value > high) {
    throw UsageError{"--" + std::string(option) + " takes a number from " + std::to_string(low) +
                     " to " + std::to_string(high) + ", not " + text};
  }
  return value;
}

// An option left out gives no day, which is not an error; a text that is no day throws.
std::optional<Day> dayOption(const ParsedCommandLine& parsed, std::string_view option, Day today) {
  const std::optional<std::string> text = parsed.value(option);
  if (!text) return std::nullopt;
  if (*text == "today") return today;
  // Counting in `sys_days` carries over month and year ends: the day before 2026-03-01 is
  // 2026-02-28.
  if (*text == "yesterday") return Day{std::chrono::sys_days(today) - std::chrono::days(1)};
  const std::optional<Day> day = dayOfIsoText(*text);
  if (!day) {
    throw UsageError{"--" + std::string(option) +
                     " takes a day as YYYY-MM-DD, today or yesterday, not " + *text};
  }
  return day;
}

/// What the summary takes of the other options: no form, a node, one day.
void checkSummary(const StatsCommandLine& commandLine, const ParsedCommandLine& parsed) {
  // Any other query refuses `--day` rather than ignoring it, and is done here.
  if (commandLine.query != Query::kSummary) {
    if (parsed.has("day")) throw UsageError{"--day is the day of --summary"};
    return;
  }
  if (commandLine.form != Form::kTable) {
    throw UsageError{"--summary is plain text: it takes no --json, --csv, --html or --png"};
  }
  if (parsed.has("begin") || parsed.has("end")) {
    throw UsageError{"--summary sums up one day: give it --day, not --begin or --end"};
  }
}

/// The one of `choices` that the command line gives, or `none`.
template <typename Choice, std::size_t size>
Choice oneOf(const ParsedCommandLine& parsed,
             const std::pair<std::string_view, Choice> (&choices)[size], Choice none) {
  // Keeps the name of the first match for the message. Names are tried in the table's order, not
  // the order typed: `--csv --json` reports "--json and --csv".
  std::optional<std::string_view> chosen;
  Choice choice = none;
  for (const auto& [name, each] : choices) {
    if (!parsed.has(name)) continue;
    if (chosen)
      throw UsageError{"--" + std::string(*chosen) + " and --" + std::string(name) +
                       " exclude each other"};
    chosen = name;
    choice = each;
  }
  return choice;
}

/// What the web page and the picture take of the other options.
void checkPictureForms(const StatsCommandLine& commandLine, const ParsedCommandLine& parsed) {
  const bool picture = commandLine.form == Form::kPng;
  // Comes before the page's own check, so `--hours --html` is told about `--png`.
  if (commandLine.query == Query::kHours && !picture) throw UsageError{"--hours needs --png FILE"};
  if (commandLine.form == Form::kHtml) {
    // `kStateFile` stands for no query given, the one state the page accepts.
    if (commandLine.query != Query::kStateFile) {
      throw UsageError{
          "--html shows every chart: it takes no --days, --months, --years, --top or "
          "--events"};
    }
    if (!parsed.operands.empty()) {
      throw UsageError{"--html reads the files that TALLIX.CFG names, not " +
                       parsed.operands.front()};
    }
  }
  if (!picture) return;
  if (commandLine.query != Query::kDays && commandLine.query != Query::kMonths &&
      commandLine.query != Query::kHours) {
    throw UsageError{"--png draws --days, --months or --hours: give one of them"};
  }
  if (commandLine.outputFile)
    throw UsageError{"--png writes its own FILE; -o is for the other forms"};
}

}  // namespace

StatsCommandLine parseStatsCommandLine(const std::vector<std::string>& arguments, Day today) {
  static constexpr OptionSpec kSpecs[] = {
      kDirectoryOption,      kHelpOption,           kVersionOption,       {"json", 0, false},
      {"csv", 0, false},     {"days", 0, false},    {"months", 0, false}, {"years", 0, false},
      {"top", 0, true},      {"events", 0, false},  {"begin", 0, true},   {"end", 0, true},
      {"node", 0, true},     {"html", 0, false},    {"png", 0, true},     {"hours", 0, false},
      {"output", 'o', true}, {"summary", 0, false}, {"day", 0, true}};
  const ParsedCommandLine parsed = parseCommandLine(kSpecs, arguments);
  StatsCommandLine commandLine;
  commandLine.help = parsed.has("help");
  commandLine.version = parsed.has("version");
  commandLine.folder = parsed.value("directory");
  commandLine.form = oneOf(parsed, kForms, Form::kTable);
  // The form is `kPng` only when `--png` was given, and that option takes a value, so there is one
  // to dereference.
  if (commandLine.form == Form::kPng) commandLine.pictureFile = *parsed.value("png");
  commandLine.outputFile = parsed.value("output");

  commandLine.query = oneOf(parsed, kQueries, Query::kStateFile);
  // Both checks read the form and the query, so they must follow the two `oneOf` calls.
  checkSummary(commandLine, parsed);
  checkPictureForms(commandLine, parsed);
  // Far more days than any board's history holds, and no overflow.
  if (parsed.has("top")) commandLine.top = wholeNumber(parsed, "top", 1, 1000000);
  if (parsed.has("node")) commandLine.filter.node = wholeNumber(parsed, "node", 1, 255);
  commandLine.filter.begin = dayOption(parsed, "begin", today);
  commandLine.filter.end = dayOption(parsed, "end", today);
  commandLine.day = dayOption(parsed, "day", today);
  // Without `--day` the summary is of yesterday.
  if (commandLine.query == Query::kSummary && !commandLine.day) {
    commandLine.day = Day{std::chrono::sys_days(today) - std::chrono::days(1)};
  }
  const HistoryFilter& filter = commandLine.filter;
  // Equal days pass and select a single day.
  if (filter.begin && filter.end && *filter.end < *filter.begin) {
    throw UsageError{"--end is before --begin"};
  }
  // The summary counts as a history query too, so it may take `--node`.
  const bool history = commandLine.query != StatsCommandLine::Query::kStateFile;
  if (!history && commandLine.form != Form::kHtml && (filter.node || filter.begin || filter.end)) {
    throw UsageError{
        "--node, --begin and --end need --days, --months, --years, --top, --events or --html"};
  }

  if (parsed.operands.size() > 1) {
    throw UsageError{
        std::string(history ? "more than one history: " : "more than one state file: ") +
        parsed.operands[1]};
  }
  // With `--html` no operand gets this far, as `checkPictureForms` has refused it.
  if (!parsed.operands.empty()) {
    (history ? commandLine.historyFile : commandLine.stateFile) = parsed.operands.front();
  }
  return commandLine;
}
