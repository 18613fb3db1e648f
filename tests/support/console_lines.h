#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The console lines tests expect, built as the program prints them: a status
/// line starts at column 10, a whole number is printed with its sign place (a
/// blank) before it and one blank after it, and the error report puts its step
/// in the print zone at column 43. Written out here, not taken from the
/// program's own console code, so that the tests check that code.

/// A whole number as the console prints it: " 12 ", "-3 ".
inline std::string printedNumber(int value) {
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value) + " ";
}

/// A status line: nine blanks, then `text`.
inline std::string statusText(std::string_view text) {
  return std::string(9, ' ') + std::string(text);
}
/// A status line of a text and a number: statusText("Reading Data for log ", 1)
/// is "         Reading Data for log  1 ".
inline std::string statusText(std::string_view text, int number) {
  return statusText(text) + printedNumber(number);
}

/// The status lines of a node's scan.
inline std::string readingLog(int node) { return statusText("Reading Data for log ", node); }
inline std::string storingLog(int node) {
  return statusText("Storing Updated File Info on LOG#", node);
}
inline std::string nothingNewInLog(int node) {
  return statusText("No new Activity in Log # ", node);
}
/// The line of a log shorter than recorded; the scan goes on on the same line.
inline std::string foundNewLog(int node) {
  return statusText("*** Found NEW Activity Log for Node #", node);
}
inline std::string logNotFound(int node) {
  return statusText("### Activity Log for Node #", node) + "NOT FOUND!";
}

/// The three lines of the error report for `code` at `step`.
inline std::vector<std::string> errorReport(int code, int step) {
  std::string first = "An Error has occured.  Error #" + printedNumber(code);
  first.resize(42, ' ');
  return {first + printedNumber(step), "Version 1.4", "REPORT THIS INFO TO Velmora Co."};
}

/// A line as a reader sees it: without its trailing blanks.
inline std::string trimmed(std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}
inline std::vector<std::string> trimmed(std::vector<std::string> lines) {
  for (std::string& line : lines) line = trimmed(line);
  return lines;
}

/// The host's usage screen (/?), after the banner rows.
inline const std::string kUsageScreen =
    "TALLIX [node] [options]\n"
    "\n"
    "       node = 1-255\n"
    "\n"
    "       /RE      External Reset (Used with other log deletion or\n"
    "                               archive utilities.  Resets TALLIX)\n"
    "       /RB      Internal Reset With Log Backup \n"
    "       /RD      Internal Reset With Log Deletion\n"
    "       /?       This Screen\n"
    "\n"
    " NOTE:  All Activity logs specified in Config File are either\n"
    "        Renamed or Deleted as well as TALLIX.DAT.\n";
