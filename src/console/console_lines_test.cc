/*
 * Writes to a MemoryConsole through the line functions and compares its rows and cursor, to pin
 * where lines break and where status lines and print zones begin.
 */
#include "console/console_lines.h"

#include <string>

#include <gtest/gtest.h>

#include "support/memory_console.h"

TEST(ConsoleLines, AStatusLineBeginsInColumnTen) {
  MemoryConsole console;
  statusLine(console, "Reading Data for log ", 2);
  // Leaves the cursor in column 31, beyond 10, so the second status line has to end this row first
  // and lands in row 3.
  console.write(std::string(30, 'x'));
  statusLine(console, "No new Activity in Log # ", 2);
  EXPECT_EQ(console.trimmedRow(1), "         Reading Data for log  2");
  EXPECT_EQ(console.trimmedRow(2), std::string(30, 'x'));
  EXPECT_EQ(console.trimmedRow(3), "         No new Activity in Log #  2");
  EXPECT_EQ(console.row(), 4);
  EXPECT_EQ(console.column(), 1);
}

TEST(ConsoleLines, ATextThatDoesNotFitStartsOnANewLine) {
  MemoryConsole console;
  // Leaves the cursor in column 71 with 10 cells free, too few for 12 characters.
  console.write(std::string(70, '.'));
  printText(console, "twelve chars");
  EXPECT_EQ(console.trimmedRow(2), "twelve chars");

  // At the start of a line a long text wraps at column 80 instead.
  MemoryConsole wide;
  printText(wide, std::string(85, 'w'));
  EXPECT_EQ(wide.trimmedRow(1), std::string(80, 'w'));
  EXPECT_EQ(wide.trimmedRow(2), "wwwww");
}

TEST(ConsoleLines, PrintZonesStartEveryFourteenColumns) {
  // From 56 the zone at 57 ends at 70 and fits; from 57 the next would end at 84, so a new line is
  // expected.
  struct Case {
    int column;      // where the cursor stands
    int nextColumn;  // where it stands afterwards
    int rowsDown;
  } cases[] = {{1, 15, 0},  {14, 15, 0}, {15, 29, 0}, {35, 43, 0},
               {56, 57, 0}, {57, 1, 1},  {72, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    MemoryConsole console;
    console.moveTo(1, c.column);
    advanceToPrintZone(console);
    EXPECT_EQ(console.column(), c.nextColumn);
    EXPECT_EQ(console.row(), 1 + c.rowsDown);
  }
}
