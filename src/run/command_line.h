#pragma once

#include <array>
#include <string>
#include <string_view>

/// The command line, split once before anything else is read.
struct CommandLine {
  static constexpr int kMaxWords = 10;
  /// The first ten words of the command tail, upper-cased.
  std::array<std::string, kMaxWords> words;
  int wordCount = 0;
  /// The node given as word 1, its value as read (not rounded); 0 means none.
  float nodeArg = 0;
  /// Word 1 held a "%": the host did not fill in the node number.
  bool nodeIdWarning = false;
  bool usageRequested = false;
  bool switchRE = false;
  bool switchRB = false;
  bool switchRD = false;
};

/// Splits the command tail (the arguments joined by single blanks) into at
/// most ten words at blanks and tabs, upper-casing a to z.
void splitCommandLine(std::string_view tail, CommandLine& commandLine);

/// Takes the node number from word 1 and the switches from all ten words.
void readWords(CommandLine& commandLine);
