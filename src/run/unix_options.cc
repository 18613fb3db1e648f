/*
 * Sorts the words after the program's name into a `UnixOptions` by handing them to
 * `parseCommandLine` with a table of options, then turns the value of --jobs, which arrives as
 * text, into a checked number.
 */
#include "run/unix_options.h"

#include <charconv>

#include "options/option_parser.h"

namespace {

/// The value of --jobs, which must be all digits and in range: "4x", "+4"
/// or " 4" is refused rather than read as far as it goes.
int jobsOption(const std::string& text) {
  int jobs = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  // `from_chars` stops where the number stops: 4x gives 4 with `end` short of the text's end,
  // 99999999999 sets `error`, and -1 is read whole but fails the range check.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || jobs < 1 ||
      jobs > kMaxJobs) {
    throw UsageError{"--jobs takes a number from 1 to " + std::to_string(kMaxJobs) + ", not " +
                     text};
  }
  return jobs;
}

}  // namespace

UnixOptions readUnixOptions(const std::vector<std::string>& arguments) {
  static constexpr OptionSpec kSpecs[] = {kDirectoryOption,
                                          kHelpOption,
                                          kVersionOption,
                                          {"fail-on-error", 0, false},
                                          {"jobs", 'j', true}};
  ParsedCommandLine parsed = parseCommandLine(kSpecs, arguments, DashWords::kOperands);
  UnixOptions options;
  options.help = parsed.has("help");
  options.version = parsed.has("version");
  options.directory = parsed.value("directory");
  options.failOnError = parsed.has("fail-on-error");
  // Without --jobs the field stays empty, so the caller can tell that from a given 1.
  if (const std::optional<std::string> jobs = parsed.value("jobs")) {
    options.jobs = jobsOption(*jobs);
  }
  options.hostWords = std::move(parsed.operands);
  return options;
}
