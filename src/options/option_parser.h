#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// The command line of the three programs, read one way: GNU long options
/// (--name VALUE, --name=VALUE, a unique abbreviation of the name), letters
/// (-C DIR, -CDIR, -hx for -h -x), "--" to end the options, and the operands
/// in the order given. An option letter or name the program does not take,
/// and one that needs a value and has none, refuse the whole command line.

/// One option a program takes.
struct OptionSpec {
  std::string_view name;  ///< the long name, without "--"
  char letter = 0;        ///< the short form, or 0 for none
  bool takesValue = false;
};

/// What every program takes: -C DIR, -h and --version.
inline constexpr OptionSpec kDirectoryOption{"directory", 'C', true};
inline constexpr OptionSpec kHelpOption{"help", 'h', false};
inline constexpr OptionSpec kVersionOption{"version", 0, false};

/// An option as the command line gave it.
struct GivenOption {
  std::string_view name;  ///< the long name of its spec
  std::string value;      ///< empty for an option without a value
};

struct ParsedCommandLine {
  std::vector<GivenOption> options;   ///< in the order given
  std::vector<std::string> operands;  ///< in the order given

  bool has(std::string_view name) const;
  /// The value of the option's last mention, if it was given.
  std::optional<std::string> value(std::string_view name) const;
};

/// How a word of "-" and then neither a letter nor "-" reads (-5, -%).
enum class DashWords {
  kOptions,   ///< as option letters, which the program may not take
  kOperands,  ///< as operands: TALLIX's host reads -5 as a node word
};

/// A command line the program refuses: said on standard error with the
/// program's name, a pointer to --help, and exit status 2.
struct UsageError {
  std::string message;  ///< "unknown option -x"
};

/// Reads `words` (the arguments after the program's name) against `specs`.
/// Throws `UsageError` for an unknown option, a missing value, or a value
/// given to an option that takes none.
ParsedCommandLine parseCommandLine(std::span<const OptionSpec> specs,
                                   const std::vector<std::string>& words,
                                   DashWords dashWords = DashWords::kOptions);

/// "tallix: unknown option -x; see tallix --help": the one line a refused
/// command line gets.
std::string usageErrorLine(std::string_view program, const UsageError& error);
