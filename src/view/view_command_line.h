#pragma once

#include <optional>
#include <string>
#include <vector>

/// The forms in which the program shows a display file.
enum class ViewForm { kTerminal, kPlain, kAnsi, kHtml, kPng };

/// What the command line asks for.
struct ViewRequest {
  enum class Action { kView, kHelp, kVersion, kRefuse };
  Action action = Action::kView;
  /// The form asked for; none: a terminal when standard output is one,
  /// otherwise plain text.
  std::optional<ViewForm> form;
  std::string displayFile;
  std::string pngFile;  ///< with kPng: the picture to write
  std::string refusal;  ///< with kRefuse: what is wrong, for the error message
};

/// Reads `tallix-view [--plain | --ansi | --html | --png FILE] DISPLAYFILE`,
/// `--help` and `--version` (each of those two wins over everything else).
/// At most one form; exactly one display file.
ViewRequest parseViewCommandLine(const std::vector<std::string>& arguments);

/// The text of `--help`.
extern const char* const kViewUsage;
