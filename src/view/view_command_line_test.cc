#include "view/view_command_line.h"

#include <gtest/gtest.h>

namespace {

using Action = ViewRequest::Action;

struct LineCase {
  std::vector<std::string> words;
  Action action;
  std::optional<ViewForm> form;
  const char* displayFile;
  const char* pngFile;
};

class ViewCommandLine : public testing::TestWithParam<LineCase> {};

TEST_P(ViewCommandLine, ReadsTheRequest) {
  const LineCase& c = GetParam();
  const ViewRequest request = parseViewCommandLine(c.words);
  EXPECT_EQ(request.action, c.action) << request.refusal;
  EXPECT_EQ(request.form, c.form);
  if (c.action == Action::kRefuse) {
    EXPECT_FALSE(request.refusal.empty());
  } else {
    EXPECT_EQ(request.displayFile, c.displayFile);
    EXPECT_EQ(request.pngFile, c.pngFile);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewCommandLine,
    testing::Values(
        LineCase{{"STATS.BBS"}, Action::kView, std::nullopt, "STATS.BBS", ""},
        LineCase{{"--plain", "a.bbs"}, Action::kView, ViewForm::kPlain, "a.bbs", ""},
        LineCase{{"a.bbs", "--ansi"}, Action::kView, ViewForm::kAnsi, "a.bbs", ""},
        LineCase{{"--html", "a.bbs"}, Action::kView, ViewForm::kHtml, "a.bbs", ""},
        LineCase{{"--png", "s.png", "a.bbs"}, Action::kView, ViewForm::kPng, "a.bbs", "s.png"},
        LineCase{{"a.bbs", "--png", "s.png"}, Action::kView, ViewForm::kPng, "a.bbs", "s.png"},
        LineCase{{"--bogus", "--help"}, Action::kHelp, std::nullopt, "", ""},
        LineCase{{"--version"}, Action::kVersion, std::nullopt, "", ""},
        LineCase{{}, Action::kRefuse, std::nullopt, "", ""},
        LineCase{{"--png"}, Action::kRefuse, std::nullopt, "", ""},
        LineCase{{"a.bbs", "--png"}, Action::kRefuse, std::nullopt, "", ""},
        LineCase{{"--plain", "--html", "a.bbs"}, Action::kRefuse, std::nullopt, "", ""},
        LineCase{{"a.bbs", "b.bbs"}, Action::kRefuse, std::nullopt, "", ""},
        LineCase{{"-x", "a.bbs"}, Action::kRefuse, std::nullopt, "", ""}));

}  // namespace
