/*
 * Runs the same output twice, straight onto one MemoryConsole and through a ConsoleRecording
 * replayed onto another, and expects the same rows, diagnostics, sounds and cursor. The replay
 * must match even after a cursor move, where followed() turns false.
 */
#include "console/console_recording.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "console/console_lines.h"
#include "support/memory_console.h"

TEST(ConsoleRecording, ShownLaterItGivesTheScreenAndCursorOfShowingAtOnce) {
  const struct {
    const char* name;
    std::function<void(Console&)> show;
    bool followed;
  } cases[] = {
      {"status lines",
       [](Console& console) {
         statusLine(console, "Reading Data for log ", 7);
         statusLine(console, "*** Log #", 7, false);
         printText(console, "was replaced; read from its start");
         endLine(console);
       },
       true},
      {"text past column 80",
       [](Console& console) {
         // The a's leave column 76, so five b's fill the row and seven wrap, leaving column 8; the
         // status line then needs only two blanks to reach column 10.
         printText(console, std::string(75, 'a'));
         console.write(std::string(12, 'b'));
         beginStatusLine(console);
         console.diagnose("tallix: a line for standard error");
         console.sound(300, 6);
       },
       true},
      {"a move of the cursor",
       [](Console& console) {
         printText(console, "abc");
         console.moveTo(console.row() + 1, 5);
         printText(console, "d");
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConsole direct;
    // Puts the console in row 2 while the recording counts from row 1, so a row replayed as an
    // absolute number would show up as a difference.
    direct.write("before");
    direct.lineEnd();
    c.show(direct);

    ConsoleRecording recording(true);
    c.show(recording);
    EXPECT_EQ(recording.followed(), c.followed);
    MemoryConsole later;
    later.write("before");
    later.lineEnd();
    recording.replay(later);

    EXPECT_EQ(later.trimmedRows(), direct.trimmedRows());
    EXPECT_EQ(later.diagnostics(), direct.diagnostics());
    EXPECT_EQ(later.soundsMade(), direct.soundsMade());
    EXPECT_EQ(later.row(), direct.row());
    EXPECT_EQ(later.column(), direct.column());
    if (c.followed) {
      EXPECT_EQ(recording.column(), direct.column());
    }
  }
}
