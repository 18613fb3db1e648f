#pragma once

#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/temp_folder.h"

/// Support for end-to-end tests: a temporary BBS folder and runs of the real
/// program in it, its clock faked with faketime, its console a plain pipe.

/// A temporary BBS folder, removed with everything in it at the end of the test.
class BbsFolder : public TempFolder {
 public:
  /// Writes TALLIX.CFG from its seven lines, each ended by CR LF.
  void writeConfig(const std::string& bbsName, const std::string& dataDir,
                   const std::string& displayFileName, const std::string& logCount,
                   const std::string& options, const std::string& backupPrefix) const;
};

struct RunResult {
  std::string output;              ///< everything written to standard output
  std::vector<std::string> lines;  ///< the output split at "\n", trailing blanks kept
  std::string errors;              ///< standard error (sanitizer reports land here)
  int status = -1;                 ///< the exit status, or -1 when killed by a signal
  bool timedOut = false;           ///< killed for running past kRunTimeoutSeconds
};

/// How long a run may take before it is taken for hung and killed: far more
/// than any run needs, so that a hang fails a test instead of stopping it.
inline constexpr int kRunTimeoutSeconds = 120;

/// Runs the command `words` (the program, found on PATH, and its arguments) in
/// `folder`, as the program runs: time zone UTC, no TERM, standard input empty.
/// A run still going after kRunTimeoutSeconds is killed.
RunResult runCommand(const TempFolder& folder, const std::vector<std::string>& words);

/// The path of faketime's clock library, which the runs preload.
std::string fakeClockLibrary();

/// Runs the program in `folder` with the clock standing still at `when`
/// ("YYYY-MM-DD hh:mm:ss", local time in UTC) and the given arguments.
RunResult runTallix(const BbsFolder& folder, const std::string& when,
                    const std::vector<std::string>& arguments = {});

/// Runs `binary` (another program of the project) as `runTallix` runs TALLIX.
RunResult runProgram(const std::string& binary, const BbsFolder& folder, const std::string& when,
                     const std::vector<std::string>& arguments = {});

/// Lines of `output` with their trailing blanks removed and the blank ones
/// dropped: what a reader sees.
std::vector<std::string> visibleLines(const std::string& output);

/// The visible lines after the first one that contains `marker`, up to (not
/// including) the first later one that contains `end`; a single line
/// "(no line with <marker>)" when no line contains the marker.
std::vector<std::string> visibleLinesAfter(const std::string& output, const std::string& marker,
                                           const std::string& end = "");
