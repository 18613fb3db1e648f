/*
 * Runs the console over a string stream in both modes and compares the exact bytes, so one blank,
 * line end or escape sequence too many fails a test.
 */
#include "platform/stream_console.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

TEST(StreamConsole, APlainStreamWritesNoEscapesAndNeverMovesBack) {
  std::ostringstream out;
  {
    // The inner scope ends the console, which flushes the stream, before the bytes are compared.
    StreamConsole console(out, StreamConsole::Mode::kPlain);
    console.clear();
    console.moveTo(2, 1);
    console.write("banner");
    console.lineEnd();
    // From row 3 this takes one line end, then two blanks to reach column 3.
    console.moveTo(4, 3);
    console.write("x");
    console.moveTo(4, 1);  // backwards: nothing
    console.write("|");
    // After "x|" the cursor stands at column 5, so five blanks lead to column 10.
    console.moveTo(4, 10);  // forwards: blanks
    console.write("y");
    console.sound(300, 6);
    console.lineEnd();
  }
  EXPECT_EQ(out.str(), "\nbanner\n\n  x|     y\n");
}

TEST(StreamConsole, TextPastColumnEightyGoesOnInTheNextRow) {
  std::ostringstream out;
  StreamConsole console(out, StreamConsole::Mode::kPlain);
  console.write(std::string(80, 'a'));
  // The cursor is past column 80, but the line end is not written until "b" comes.
  EXPECT_EQ(console.row(), 1);
  console.write("b");
  console.lineEnd();
  EXPECT_EQ(out.str(), std::string(80, 'a') + "\nb\n");
  EXPECT_EQ(console.row(), 3);
}

TEST(StreamConsole, ATerminalAddressesTheCursorAndRingsTheBell) {
  std::ostringstream out;
  StreamConsole console(out, StreamConsole::Mode::kTerminal);
  console.clear();
  console.moveTo(5, 1);
  console.write("ab");
  // Row 5 is the current row already, so the expected sequence carries the column alone.
  console.moveTo(5, 1);
  console.sound(300, 6);
  EXPECT_EQ(out.str(), "\x1b[H\x1b[2J\x1b[5;1Hab\x1b[1G\a");
  EXPECT_TRUE(console.animates());
  EXPECT_FALSE(StreamConsole(out, StreamConsole::Mode::kPlain).animates());
}
