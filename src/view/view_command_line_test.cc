/*
 * Runs tables of argument lists through the parser and, in the last test, on through the choice of
 * the form. One table holds what is accepted, with every field of the request, and one what is
 * refused, with the exact message. No display file is opened, so the names in the tables need not
 * exist.
 */
#include "view/view_command_line.h"

#include <gtest/gtest.h>

#include "options/option_parser.h"

namespace {

using Action = ViewRequest::Action;

// The rows also fix the less obvious rules: options may follow the file, a value may be glued to
// its letter ("-os.txt" gives "s.txt"), the same form may be given twice, and the last --color
// wins.
TEST(ViewCommandLine, ReadsTheRequest) {
  // clang-format off
  struct Case {
    std::vector<std::string> words;
    Action action;
    std::optional<ViewForm> form;
    ColourChoice colour;
    // Stays empty for help and version, even where files were named: the parser returns before it
    // stores them.
    std::string displayFile;
    std::optional<std::string> outputFile;
    std::optional<std::string> folder;
  } cases[] = {
      {{"STATS.BBS"}, Action::kView, std::nullopt, ColourChoice::kAuto, "STATS.BBS", {}, {}},
      {{"--plain", "a.bbs"}, Action::kView, ViewForm::kPlain, ColourChoice::kAuto, "a.bbs", {}, {}},
      {{"a.bbs", "--ansi"}, Action::kView, ViewForm::kAnsi, ColourChoice::kAuto, "a.bbs", {}, {}},
      {{"--html", "-o", "s.html", "a.bbs"}, Action::kView, ViewForm::kHtml, ColourChoice::kAuto, "a.bbs", "s.html", {}},
      {{"--png", "--output=s.png", "a.bbs"}, Action::kView, ViewForm::kPng, ColourChoice::kAuto, "a.bbs", "s.png", {}},
      {{"-", "-os.txt"}, Action::kView, std::nullopt, ColourChoice::kAuto, "-", "s.txt", {}},
      {{"--color=never", "a.bbs"}, Action::kView, std::nullopt, ColourChoice::kNever, "a.bbs", {}, {}},
      {{"--color", "always", "a.bbs"}, Action::kView, std::nullopt, ColourChoice::kAlways, "a.bbs", {}, {}},
      {{"--color=always", "--color=auto", "a.bbs"}, Action::kView, std::nullopt, ColourChoice::kAuto, "a.bbs", {}, {}},
      {{"--html", "--html", "-C", "/bbs", "a.bbs"}, Action::kView, ViewForm::kHtml, ColourChoice::kAuto, "a.bbs", {}, "/bbs"},
      {{"--help"}, Action::kHelp, std::nullopt, ColourChoice::kAuto, "", {}, {}},
      {{"a.bbs", "b.bbs", "--version"}, Action::kVersion, std::nullopt, ColourChoice::kAuto, "", {}, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Names the arguments in a failure's message, as all rows share the same checks below.
    SCOPED_TRACE(testing::PrintToString(c.words));
    const ViewRequest request = parseViewCommandLine(c.words);
    EXPECT_EQ(request.action, c.action);
    // Comparing the optionals themselves tells a form that was not given from one that was.
    EXPECT_EQ(request.form, c.form);
    EXPECT_EQ(request.colour, c.colour);
    EXPECT_EQ(request.displayFile, c.displayFile);
    EXPECT_EQ(request.outputFile, c.outputFile);
    EXPECT_EQ(request.folder, c.folder);
  }
}

// Each row breaks one rule, and its message has to name that rule, so an error raised for some
// other reason does not pass. The messages on unknown options and missing values come from the
// general option parser.
TEST(ViewCommandLine, RefusesWhatItCannotMeanOneWay) {
  // clang-format off
  struct Case {
    std::vector<std::string> words;
    std::string message;
  } cases[] = {
      {{}, "no display file given"},
      {{"a.bbs", "b.bbs"}, "only one display file may be given"},
      {{"--plain", "--html", "a.bbs"}, "only one of --plain, --ansi, --html and --png may be given"},
      {{"--color=blue", "a.bbs"}, "--color takes auto, always or never, not blue"},
      {{"a.bbs", "-o"}, "option -o needs a value"},
      {{"-x", "a.bbs"}, "unknown option -x"},
      // An unknown option is refused even beside --help.
      {{"--bogus", "--help"}, "unknown option --bogus"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    try {
      parseViewCommandLine(c.words);
      // Reached only when nothing was thrown. It records the failure and lets the remaining rows
      // run; an exception of another type would end the test as failed.
      ADD_FAILURE() << "not refused";
    } catch (const UsageError& error) {
      EXPECT_EQ(error.message, c.message);
    }
  }
}

// The rows without a form and without "always" or "never" show that colours need both a terminal
// and no NO_COLOR. The next two show that an explicit choice overrides these facts, and the last
// two that a form overrides --color.
TEST(ViewCommandLine, ColourIsChosenOnlyWhereNoFormIsAsked) {
  // clang-format off
  struct Case {
    std::vector<std::string> words;
    // Passed in as plain values, so the result depends neither on where the tests write nor on the
    // environment they run in.
    bool terminal, noColour;
    ViewForm form;
  } cases[] = {
      {{"a"}, true, false, ViewForm::kTerminal},
      {{"a"}, false, false, ViewForm::kPlain},
      {{"a"}, true, true, ViewForm::kPlain},
      {{"--color=auto", "a"}, true, true, ViewForm::kPlain},
      {{"--color=always", "a"}, false, true, ViewForm::kTerminal},
      {{"--color=never", "a"}, true, false, ViewForm::kPlain},
      {{"--ansi", "--color=never", "a"}, true, true, ViewForm::kAnsi},
      {{"--plain", "--color=always", "a"}, true, false, ViewForm::kPlain},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words) + (c.terminal ? " terminal" : "") +
                 (c.noColour ? " NO_COLOR" : ""));
    EXPECT_EQ(formToShow(parseViewCommandLine(c.words), c.terminal, c.noColour), c.form);
  }
}

}  // namespace
