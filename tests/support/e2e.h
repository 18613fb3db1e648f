#pragma once

#include <string>
#include <vector>

/// Support for end-to-end tests: a temporary BBS folder and runs of the real
/// program in it, its clock faked with faketime, its console a plain pipe.

/// A temporary folder, removed with everything in it at the end of the test.
class BbsFolder {
 public:
  BbsFolder();
  ~BbsFolder();
  BbsFolder(const BbsFolder&) = delete;
  BbsFolder& operator=(const BbsFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string pathOf(const std::string& name) const { return path_ + "/" + name; }

  void write(const std::string& name, const std::string& bytes) const;
  void append(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  void remove(const std::string& name) const;
  void makeDirectory(const std::string& name) const;

  /// Writes TALLIX.CFG from its seven lines, each ended by CR LF.
  void writeConfig(const std::string& bbsName, const std::string& dataDir,
                   const std::string& displayFileName, const std::string& logCount,
                   const std::string& options, const std::string& backupPrefix) const;

 private:
  std::string path_;
};

struct RunResult {
  std::string output;               ///< everything written to standard output
  std::vector<std::string> lines;   ///< the output split at "\n", trailing blanks kept
  std::string errors;               ///< standard error (sanitizer reports land here)
  int status = -1;                  ///< the exit status, or -1 when killed by a signal
};

/// Runs the program in `folder` with the clock standing still at `when`
/// ("YYYY-MM-DD hh:mm:ss", local time in UTC) and the given arguments.
RunResult runTallix(const BbsFolder& folder, const std::string& when,
                    const std::vector<std::string>& arguments = {});

/// The bytes of a file of the fixtures folder, tests/fixtures.
std::string fixture(const std::string& name);

/// Lines of `output` with their trailing blanks removed and the blank ones
/// dropped: what a reader sees.
std::vector<std::string> visibleLines(const std::string& output);
