#include "scan/spinner.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "support/memory_console.h"

namespace {

const std::string kMessage = "         *** Found NEW Activity Log for Node # 1 ";

/// A screen with the message on row 1 and the cursor at `column` of it.
void prepare(MemoryConsole& console, int column) {
  console.write(kMessage);
  console.moveTo(1, column);
}

/// The screen as it looks with every turn drawn on its own, the way the
/// spinner always worked: the next character, then one column to the left.
void turnOneByOne(MemoryConsole& console, int& index, std::size_t turns) {
  static constexpr std::string_view kCharacters = "|\\-/";
  for (std::size_t turn = 0; turn < turns; ++turn) {
    index = index % 4 + 1;
    const int column = console.column();
    console.write(kCharacters.substr(index - 1, 1));
    console.moveTo(1, std::max(column - 1, 1));
  }
}

TEST(SpinnerTest, TurnsDrawnLaterLeaveTheScreenAsTurnsDrawnOneByOne) {
  for (int column : {1, 2, 5, 49, 80}) {
    for (std::size_t turns : {1, 3, 4, 5, 48, 49, 50, 200, 5000, 9001}) {
      for (int startIndex : {0, 3}) {
        SCOPED_TRACE("column " + std::to_string(column) + ", " + std::to_string(turns) +
                     " turns from index " + std::to_string(startIndex));
        MemoryConsole expected;
        prepare(expected, column);
        int expectedIndex = startIndex;
        turnOneByOne(expected, expectedIndex, turns);

        // The turns come in batches, as blocks of lines would; the big ones
        // are drawn on the way.
        MemoryConsole console;
        prepare(console, column);
        Spinner spinner(console, startIndex);
        spinner.turn(turns / 3);
        spinner.turn(1);
        spinner.turn(turns - turns / 3 - 1);
        spinner.draw();
        EXPECT_EQ(console.rowText(1), expected.rowText(1));
        EXPECT_EQ(console.column(), expected.column());
        EXPECT_EQ(spinner.index(), expectedIndex);
      }
    }
  }
}

TEST(SpinnerTest, DrawsOnlyOnceManyTurnsWait) {
  MemoryConsole console;
  Spinner spinner(console);
  spinner.turn(10);
  EXPECT_EQ(console.trimmedRow(1), "");
  // Enough turns for a drawing: from column 1 only the last one shows.
  spinner.turn(Spinner::kTurnsPerDrawing - 10);
  EXPECT_EQ(console.trimmedRow(1), "/");
}

TEST(SpinnerTest, GoingDrawsWhatWaitsAndAConsoleThatCannotAnimateOnlyCounts) {
  MemoryConsole console;
  MemoryConsole plain(false);
  int index = 0;
  int plainIndex = 0;
  {
    Spinner spinner(console);
    Spinner plainSpinner(plain);
    spinner.turn(7);
    plainSpinner.turn(7);
    index = spinner.index();
    plainIndex = plainSpinner.index();
  }
  EXPECT_EQ(console.trimmedRow(1), "-");
  EXPECT_EQ(index, 3);
  EXPECT_EQ(plainIndex, 3);
  EXPECT_EQ(plain.trimmedRow(1), "");
}

TEST(SpinnerTest, ANodesScanDrawsWhatWaitsHoweverItEndsAndTheNextGoesOnFromThere) {
  MemoryConsole console;
  Spinner spinner(console);
  try {
    SpinnerDrawnAtEnd drawn(spinner);
    spinner.turn(2);
    throw std::runtime_error("the log could not be read");
  } catch (const std::runtime_error&) {
    // Drawn before the error report is printed.
    EXPECT_EQ(console.trimmedRow(1), "\\");
  }
  {
    SpinnerDrawnAtEnd drawn(spinner);
    spinner.turn(1);
  }
  EXPECT_EQ(console.trimmedRow(1), "-");
  EXPECT_EQ(spinner.index(), 3);
}

}  // namespace
