/*
 * One parse against a fixed table fills the fields; the operands, which with
 * `DashWords::kOperands` include words like -5, are moved out last, once the options have been
 * read.
 */
#include "run/unix_options.h"

#include "options/option_parser.h"

UnixOptions readUnixOptions(const std::vector<std::string>& arguments) {
  static constexpr OptionSpec kSpecs[] = {
      kDirectoryOption, kHelpOption, kVersionOption, {"fail-on-error", 0, false}};
  ParsedCommandLine parsed = parseCommandLine(kSpecs, arguments, DashWords::kOperands);
  UnixOptions options;
  options.help = parsed.has("help");
  options.version = parsed.has("version");
  options.directory = parsed.value("directory");
  options.failOnError = parsed.has("fail-on-error");
  options.hostWords = std::move(parsed.operands);
  return options;
}
