#pragma once

#include <optional>
#include <string>
#include <vector>

/// The options in the Unix form that TALLIX takes beside the host's words:
/// -h and --help, --version, -C DIR and --directory=DIR. They are taken out
/// of the arguments before the host's command tail is built from the rest, so
/// the host's batch files change nothing.
struct UnixOptions {
  bool help = false;
  bool version = false;
  /// Run as if started in this folder.
  std::optional<std::string> directory;
  /// A word that begins with "--" and is no option (or -C without a folder):
  /// the run is refused and never starts.
  std::optional<std::string> refused;
};

/// Takes the Unix options out of `arguments` (the words after the program's
/// name) and says what they ask for.
UnixOptions takeUnixOptions(std::vector<std::string>& arguments);
