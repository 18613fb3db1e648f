#pragma once

#include <optional>
#include <string>
#include <vector>

/// The forms in which the program shows a display file.
enum class ViewForm { kTerminal, kPlain, kAnsi, kHtml, kPng };

/// --color: whether the form chosen without one is the terminal's colours.
enum class ColourChoice { kAuto, kAlways, kNever };

/// What the command line asks for.
struct ViewRequest {
  enum class Action { kView, kHelp, kVersion };
  Action action = Action::kView;
  /// The form asked for; none: chosen by `formToShow`.
  std::optional<ViewForm> form;
  ColourChoice colour = ColourChoice::kAuto;
  /// -C DIR: the folder to work in, as if started there.
  std::optional<std::string> folder;
  /// The display file; "-" is standard input.
  std::string displayFile;
  /// -o FILE: the file to write, replaced at once; none: standard output.
  std::optional<std::string> outputFile;
};

/// Reads `tallix-view [-C DIR] [--plain | --ansi | --html | --png]
/// [--color=WHEN] [-o FILE] DISPLAYFILE`, `--help` and `--version`. At most one
/// form; exactly one display file unless --help or --version is given. Throws
/// `UsageError`.
ViewRequest parseViewCommandLine(const std::vector<std::string>& arguments);

/// The form to show: the one asked for, or else the terminal's colours when
/// --color=always, or --color=auto on a terminal without NO_COLOR; otherwise
/// plain text.
ViewForm formToShow(const ViewRequest& request, bool outputIsTerminal, bool noColour);

/// The text of `--help`.
extern const char* const kViewUsage;
