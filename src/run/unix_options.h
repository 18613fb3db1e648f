#pragma once

#include <optional>
#include <string>
#include <vector>

/// The options in the Unix form that TALLIX takes beside the host's words:
/// -h and --help, --version, -C DIR (--directory DIR) and --fail-on-error.
/// The host's words are those that begin with "/", a digit or anything but
/// "-" and a letter (-5 is a node word), so its batch files change nothing.
struct UnixOptions {
  bool help = false;
  bool version = false;
  /// Run as if started in this folder.
  std::optional<std::string> directory;
  /// End with exit status 1 when the run showed an error report.
  bool failOnError = false;
  /// The words left for the host's command tail, in their order.
  std::vector<std::string> hostWords;
};

/// Reads the words after the program's name. Throws `UsageError` for an
/// option TALLIX does not take (-x, --bogus) or -C without a folder: the run
/// is refused and never starts.
UnixOptions readUnixOptions(const std::vector<std::string>& arguments);
