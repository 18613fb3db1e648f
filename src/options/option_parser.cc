#include "options/option_parser.h"

#include <getopt.h>

#include <algorithm>

namespace {

/// getopt_long's code for specs[i] given by its long name: kLongName + i,
/// above every letter.
constexpr int kLongName = 256;
/// The code of an operand when getopt_long reads the words in order.
constexpr int kOperand = 1;

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

/// A word that TALLIX's host passes for itself although it begins with "-".
bool isDashOperand(const std::string& word) {
  return word.size() > 1 && word[0] == '-' && word[1] != '-' && !isLetter(word[1]);
}

}  // namespace

bool ParsedCommandLine::has(std::string_view name) const {
  return std::ranges::any_of(options,
                             [name](const GivenOption& given) { return given.name == name; });
}

std::optional<std::string> ParsedCommandLine::value(std::string_view name) const {
  const auto last = std::ranges::find(options.rbegin(), options.rend(), name, &GivenOption::name);
  if (last == options.rend()) return std::nullopt;
  return last->value;
}

ParsedCommandLine parseCommandLine(std::span<const OptionSpec> specs,
                                   const std::vector<std::string>& words, DashWords dashWords) {
  // "-": the operands come back in order, among the options; ":": a missing
  // value is told apart from an unknown letter.
  std::string letters = "-:";
  std::vector<std::string> names;
  for (const OptionSpec& spec : specs) {
    if (spec.letter != 0) letters += std::string(1, spec.letter) + (spec.takesValue ? ":" : "");
    names.emplace_back(spec.name);
  }
  std::vector<option> longOptions;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    longOptions.push_back({names[i].c_str(), specs[i].takesValue ? required_argument : no_argument,
                           nullptr, kLongName + static_cast<int>(i)});
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  // getopt_long sees the words as the program's name and the words after it;
  // a dash operand is shown to it without its dash, so that it stays a word
  // of its own, and is given back as it was.
  std::vector<std::string> seen = {"program"};
  for (const std::string& word : words) {
    seen.push_back(dashWords == DashWords::kOperands && isDashOperand(word) ? word.substr(1)
                                                                            : word);
  }
  std::vector<char*> argv;
  for (std::string& word : seen) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(seen.size());
  auto original = [&words](int index) { return words[static_cast<std::size_t>(index - 1)]; };
  auto nameOf = [&specs](int code) {
    if (code >= kLongName)
      return "--" + std::string(specs[static_cast<std::size_t>(code - kLongName)].name);
    return "-" + std::string(1, static_cast<char>(code));
  };

  // getopt_long keeps its place in globals: 0 starts a new reading (glibc),
  // forgetting where the last one stood; its own messages are not wanted.
  optind = 0;
  opterr = 0;
  ParsedCommandLine parsed;
  for (;;) {
    const int code = ::getopt_long(argc, argv.data(), letters.c_str(), longOptions.data(), nullptr);
    if (code == -1) break;
    // optind is now past the word that gave `code`, or past its value.
    if (code == kOperand) {
      parsed.operands.push_back(original(optind - 1));
      continue;
    }
    if (code == ':') throw UsageError{"option " + nameOf(optopt) + " needs a value"};
    if (code == '?') {
      if (optopt >= kLongName) throw UsageError{"option " + nameOf(optopt) + " takes no value"};
      if (optopt != 0) throw UsageError{"unknown option " + nameOf(optopt)};
      const std::string word = original(optind - 1);
      throw UsageError{"unknown option " + word.substr(0, word.find('='))};
    }
    const auto spec = code >= kLongName
                          ? specs.begin() + (code - kLongName)
                          : std::ranges::find(specs, static_cast<char>(code), &OptionSpec::letter);
    GivenOption given{spec->name, {}};
    if (spec->takesValue) {
      // A value that is a word of its own may be a dash operand shown without its dash.
      given.value = optarg == argv[static_cast<std::size_t>(optind - 1)] ? original(optind - 1)
                                                                         : std::string(optarg);
    }
    parsed.options.push_back(std::move(given));
  }
  // After "--" every word is an operand.
  for (int i = optind; i < argc; ++i) parsed.operands.push_back(original(i));
  return parsed;
}

std::string usageErrorLine(std::string_view program, const UsageError& error) {
  return std::string(program) + ": " + error.message + "; see " + std::string(program) + " --help";
}
