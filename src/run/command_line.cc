/*
 * Reads the command line in two passes: the tail is first cut into upper-case words, then the node
 * number and the switches are taken from those words, so `readWords` has to come second.
 */
#include "run/command_line.h"

#include <cmath>

#include "text/numeric_value.h"

void splitCommandLine(std::string_view tail, CommandLine& commandLine) {
  bool insideWord = false;
  for (char c : tail) {
    if (c == ' ' || c == '\t') {
      insideWord = false;
      continue;
    }
    if (!insideWord) {
      // A word beyond the last place ends the split, and the rest of the tail is ignored.
      if (commandLine.wordCount == CommandLine::kMaxWords) return;
      ++commandLine.wordCount;
      insideWord = true;
    }
    // With this, "/re" matches "/RE" in `readWords`.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    commandLine.words[commandLine.wordCount - 1] += c;
  }
}

void readWords(CommandLine& commandLine) {
  std::string& first = commandLine.words[0];
  if (first.find('%') != std::string::npos) {
    first.clear();
    commandLine.nodeIdWarning = true;
  }
  double value = numericValue(first);
  // A value of zero or less leaves `nodeArg` as it was.
  if (value > 0) commandLine.nodeArg = static_cast<float>(value);
  // The first word is compared too, so a switch may stand there without a node number.
  for (const std::string& word : commandLine.words) {
    if (word == "/RE") commandLine.switchRE = true;
    if (word == "/RB") commandLine.switchRB = true;
    if (word == "/RD") commandLine.switchRD = true;
    if (word == "?" || word == "/?") commandLine.usageRequested = true;
  }
}
