/*
 * Turns the program's arguments into a request and settles which form to show. Parsing refuses
 * contradictions but leaves the form open when none is given, since that choice also depends on
 * the output and the environment. The caller passes those two facts to the second step, which
 * looks at nothing else.
 */
#include "view/view_command_line.h"

#include "options/option_parser.h"

// Written by hand, not made from the option table below, so a new option has to be added in both
// places.
const char* const kViewUsage =
    "Usage: tallix-view [-C DIR] [--plain | --ansi | --html | --png] [--color=WHEN]\n"
    "                   [-o FILE] DISPLAYFILE\n"
    "Shows a display file (code page 437 with the host's @-codes, such as STATS.BBS)\n"
    "as a caller's 80-column screen; a DISPLAYFILE of - is standard input.\n"
    "\n"
    "  (no form)                on a terminal: UTF-8 text in colour, else --plain\n"
    "  --plain                  UTF-8 text without colours, for mail and logs\n"
    "  --ansi                   code page 437 with ANSI colours and CR LF (.ANS)\n"
    "  --html                   one self-contained HTML page for the board's web page\n"
    "  --png                    a PNG picture of the screen (to -o FILE or a pipe)\n"
    "  --color=WHEN             without a form: colour always, never, or auto (on a\n"
    "                           terminal when NO_COLOR is not set)\n"
    "  -o FILE, --output FILE   write FILE, replaced at once: the old one stays\n"
    "                           until the new one is complete\n"
    "  -C DIR, --directory DIR  work in DIR, as if started there\n"
    "  -h, --help               this text\n"
    "  --version                the program's version\n"
    "\n"
    "Exit status: 0 when it was shown, 1 when a file could not be read or written,\n"
    "2 for a command line it refuses.\n";

ViewRequest parseViewCommandLine(const std::vector<std::string>& arguments) {
  // Each entry gives the long name, the letter of the short form (0 for none) and whether the
  // option takes a value.
  static constexpr OptionSpec kSpecs[] = {
      kDirectoryOption,    kHelpOption,        kVersionOption,
      {"plain", 0, false}, {"ansi", 0, false}, {"html", 0, false},
      {"png", 0, false},   {"color", 0, true}, {"output", 'o', true}};
  const ParsedCommandLine parsed = parseCommandLine(kSpecs, arguments);
  ViewRequest request;
  // This comes before the checks of forms and files, so "a.bbs b.bbs --version" is accepted.
  // Unknown options have already been refused by then. Help wins when both are given.
  if (parsed.has("help") || parsed.has("version")) {
    request.action =
        parsed.has("help") ? ViewRequest::Action::kHelp : ViewRequest::Action::kVersion;
    return request;
  }
  for (const GivenOption& given : parsed.options) {
    std::optional<ViewForm> form;
    if (given.name == "plain") form = ViewForm::kPlain;
    if (given.name == "ansi") form = ViewForm::kAnsi;
    if (given.name == "html") form = ViewForm::kHtml;
    if (given.name == "png") form = ViewForm::kPng;
    if (!form) continue;
    // Repeating the same form is harmless; only a different one is refused.
    if (request.form && request.form != form) {
      throw UsageError{"only one of --plain, --ansi, --html and --png may be given"};
    }
    request.form = form;
  }
  // The last --color counts. Its value is checked even when a form is given and it has no effect,
  // so "--plain --color=blue" is refused.
  if (const std::optional<std::string> when = parsed.value("color")) {
    if (*when == "auto") {
      request.colour = ColourChoice::kAuto;
    } else if (*when == "always") {
      request.colour = ColourChoice::kAlways;
    } else if (*when == "never") {
      request.colour = ColourChoice::kNever;
    } else {
      throw UsageError{"--color takes auto, always or never, not " + *when};
    }
  }
  request.folder = parsed.value("directory");
  request.outputFile = parsed.value("output");
  // The operands are counted last, so a wrong option is reported before a missing file. A lone "-"
  // counts as an operand.
  if (parsed.operands.empty()) throw UsageError{"no display file given"};
  if (parsed.operands.size() > 1) throw UsageError{"only one display file may be given"};
  request.displayFile = parsed.operands.front();
  return request;
}

// A form asked for beats --color, and --color=always or never beats both the terminal and
// NO_COLOR: "--color=always" gives colours even into a pipe with NO_COLOR set.
ViewForm formToShow(const ViewRequest& request, bool outputIsTerminal, bool noColour) {
  if (request.form) return *request.form;
  switch (request.colour) {
    case ColourChoice::kAlways: return ViewForm::kTerminal;
    case ColourChoice::kNever: return ViewForm::kPlain;
    case ColourChoice::kAuto: break;
  }
  return outputIsTerminal && !noColour ? ViewForm::kTerminal : ViewForm::kPlain;
}
