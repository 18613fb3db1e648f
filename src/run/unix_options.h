#pragma once

#include <optional>
#include <string>
#include <vector>

/// The options in the Unix form that TALLIX takes beside the host's words:
/// -h and --help, --version, -C DIR (--directory DIR), --fail-on-error and
/// -j N (--jobs N).
/// The host's words are those that begin with "/", a digit or anything but
/// "-" and a letter (-5 is a node word), so its batch files change nothing.
/// More threads than nodes a board can have would only wait.
inline constexpr int kMaxJobs = 256;

struct UnixOptions {
  bool help = false;
  bool version = false;
  /// Run as if started in this folder.
  std::optional<std::string> directory;
  /// End with exit status 1 when the run showed an error report.
  bool failOnError = false;
  /// The threads the scan may use, 1 to `kMaxJobs`; none given, the caller
  /// takes the processors the process may run on.
  std::optional<int> jobs;
  /// The words left for the host's command tail, in their order.
  std::vector<std::string> hostWords;
};

/// Reads the words after the program's name. Throws `UsageError` for an
/// option TALLIX does not take (-x, --bogus), -C without a folder or --jobs
/// without a whole number from 1 to `kMaxJobs`: the run is refused and never
/// starts.
UnixOptions readUnixOptions(const std::vector<std::string>& arguments);
