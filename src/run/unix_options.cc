#include "run/unix_options.h"

UnixOptions takeUnixOptions(std::vector<std::string>& arguments) {
  UnixOptions options;
  std::vector<std::string> hostWords;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (word == "-h" || word == "--help") {
      options.help = true;
    } else if (word == "--version") {
      options.version = true;
    } else if (word == "-C") {
      if (i + 1 == arguments.size()) {
        options.refused = word;
      } else {
        options.directory = arguments[++i];
      }
    } else if (word.starts_with("--directory=")) {
      options.directory = word.substr(std::string("--directory=").size());
    } else if (word.starts_with("--")) {
      if (!options.refused) options.refused = word;
    } else {
      hostWords.push_back(word);
    }
  }
  arguments = std::move(hostWords);
  return options;
}
