// The power cut at every point of a run where the files are flushed to
// stable storage: a scan, a scan of a lost TALLIX.DB, /RE, /RB and /RD, each
// cut before its first flush, then before its second, … until a run meets no
// cut. What was written and not flushed is lost, as is every name whose
// folder was not flushed (the fake file system keeps both, as LevelDB's
// fault-injection environment does). One cut and then one complete run of
// the same command leave TALLIX.DAT byte for byte, and the history's days
// and marks, as the undisturbed run followed by the same run leaves them.

#include <array>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include "support/fake_file_system.h"
#include "support/fault_bbs.h"

namespace {

using namespace fault_bbs;

/// The trials of one scenario, and how each store came out of them.
struct Figures {
  int trials = 0;
  KeptCounts history{};
  KeptCounts stateFile{};
};

void PrintTo(const Figures& figures, std::ostream* out) {
  const auto kept = [&](const KeptCounts& counts) { printKept(counts, out); };
  *out << "trials " << figures.trials << "; history: ";
  kept(figures.history);
  *out << "; TALLIX.DAT: ";
  kept(figures.stateFile);
}

class PowerCut : public ::testing::TestWithParam<Scenario> {};

TEST_P(PowerCut, AtEverySyncPointLosesAndDoublesNothing) {
  const Scenario& scenario = GetParam();
  FakeFileSystem undisturbed = preparedRun(scenario);
  undisturbed.settle();
  const int before = undisturbed.syncPoints();
  runIn(undisturbed, scenario.commandTail);
  const int syncPoints = undisturbed.syncPoints() - before;
  ASSERT_GT(syncPoints, 0);
  runIn(undisturbed, scenario.commandTail);
  const Outcome expected = outcomeIn(undisturbed);

  Figures figures;
  for (int nth = 1; nth <= syncPoints; ++nth) {
    SCOPED_TRACE("the power cut before flush #" + std::to_string(nth));
    FakeFileSystem files = preparedRun(scenario);
    files.settle();
    files.cutPowerAtSync(nth);
    const std::string cutScreen = runIn(files, scenario.commandTail);
    ASSERT_TRUE(files.powerWasCut());
    files.powerOn();
    ++figures.trials;

    const std::string screen = runIn(files, scenario.commandTail);
    const Outcome got = outcomeIn(files);
    const Kept history = historyKept(got, expected, screen, scenario);
    const Kept stateFile = stateFileKept(got, expected, screen);
    ++figures.history[static_cast<std::size_t>(history)];
    ++figures.stateFile[static_cast<std::size_t>(stateFile)];
    EXPECT_EQ(history, Kept::kEqual) << "the history differs from the undisturbed runs'\n"
                                     << got.history.days << "---\n"
                                     << expected.history.days << got.history.logs << "---\n"
                                     << expected.history.logs << cutScreen << screen;
    EXPECT_EQ(stateFile, Kept::kEqual) << "TALLIX.DAT differs from the undisturbed runs'\n"
                                       << cutScreen << screen;
  }
  std::cout << "figures " << scenario.name << ": " << ::testing::PrintToString(figures) << "\n";
}

INSTANTIATE_TEST_SUITE_P(Runs, PowerCut, ::testing::ValuesIn(kScenarios),
                         [](const auto& test) { return std::string(test.param.name); });
INSTANTIATE_TEST_SUITE_P(Damaged, PowerCut, ::testing::Values(kScanOfADamagedHistory),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
