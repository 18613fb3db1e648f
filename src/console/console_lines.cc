/*
 * Lays text, numbers, status lines and print zones out on a console and keeps no state of its own:
 * whether to break the line first is decided from the console's current column.
 */
#include "console/console_lines.h"

#include <string>

#include "text/number_item.h"

void printText(Console& console, std::string_view text) {
  // The cursor's own cell is still free, hence the + 1: at column 71 the room is 10.
  int room = Console::kWidth - console.column() + 1;
  if (console.column() > 1 && static_cast<int>(text.size()) > room) console.lineEnd();
  console.write(text);
}

void printNumber(Console& console, float value) { printText(console, numberItem(value)); }

void printNumber(Console& console, int value) { printText(console, numberItem(value)); }

void endLine(Console& console) { console.lineEnd(); }

void beginStatusLine(Console& console) {
  constexpr int kStatusColumn = 10;
  if (console.column() > kStatusColumn) {
    console.lineEnd();
    console.write(std::string(kStatusColumn - 1, ' '));
    return;
  }
  console.write(std::string(kStatusColumn - console.column(), ' '));
}

void statusLine(Console& console, std::string_view text) {
  beginStatusLine(console);
  printText(console, text);
  endLine(console);
}

void statusLine(Console& console, std::string_view text, int number, bool endsLine) {
  beginStatusLine(console);
  printText(console, text);
  printNumber(console, number);
  if (endsLine) endLine(console);
}

void advanceToPrintZone(Console& console) {
  constexpr int kZoneWidth = 14;
  int column = console.column();
  // Columns count from 1: column 35 gives (34 / 14 + 1) * 14 + 1 = 43. Column 57 gives 71, whose
  // zone would end at 84, past 80.
  int nextZone = ((column - 1) / kZoneWidth + 1) * kZoneWidth + 1;
  if (nextZone + kZoneWidth - 1 > Console::kWidth) {
    console.lineEnd();
    return;
  }
  console.write(std::string(nextZone - column, ' '));
}
