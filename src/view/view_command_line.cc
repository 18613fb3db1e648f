#include "view/view_command_line.h"

#include <algorithm>
#include <map>
#include <string_view>

const char* const kViewUsage =
    "Usage: tallix-view [--plain | --ansi | --html | --png FILE] DISPLAYFILE\n"
    "Shows a display file (code page 437 with the host's @-codes, such as STATS.BBS)\n"
    "as a caller's 80-column screen.\n"
    "\n"
    "  (no form)    on a terminal: UTF-8 text in colour; otherwise as --plain\n"
    "  --plain      UTF-8 text without colours, for mail and logs\n"
    "  --ansi       code page 437 with ANSI colour codes and CR LF (the .ANS form)\n"
    "  --html       one self-contained HTML page for the board's web page\n"
    "  --png FILE   a PNG picture of the screen, written to FILE\n"
    "  --help       this text\n"
    "  --version    the program's version\n";

ViewRequest parseViewCommandLine(const std::vector<std::string>& arguments) {
  ViewRequest request;
  auto refuse = [](std::string why) {
    ViewRequest refused;
    refused.action = ViewRequest::Action::kRefuse;
    refused.refusal = std::move(why);
    return refused;
  };
  for (std::string_view word : {"--help", "--version"}) {
    if (std::ranges::find(arguments, word) != arguments.end()) {
      request.action = word == "--help" ? ViewRequest::Action::kHelp : ViewRequest::Action::kVersion;
      return request;
    }
  }
  const std::map<std::string_view, ViewForm> forms = {
      {"--plain", ViewForm::kPlain}, {"--ansi", ViewForm::kAnsi},
      {"--html", ViewForm::kHtml},   {"--png", ViewForm::kPng}};
  bool haveFile = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (auto form = forms.find(word); form != forms.end()) {
      if (request.form) return refuse("only one of --plain, --ansi, --html and --png may be given");
      request.form = form->second;
      if (form->second == ViewForm::kPng) {
        if (i + 1 == arguments.size()) return refuse("--png needs the name of the picture to write");
        request.pngFile = arguments[++i];
      }
    } else if (word.size() > 1 && word[0] == '-') {
      return refuse("unknown option " + word);
    } else {
      if (haveFile) return refuse("only one display file may be given");
      request.displayFile = word;
      haveFile = true;
    }
  }
  if (!haveFile) return refuse("no display file given");
  return request;
}
