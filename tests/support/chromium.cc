/*
 * Builds a headless Chromium command line for one page of the temporary folder and hands it to
 * runCommand, whose result it returns unchanged.
 */
#include "support/chromium.h"

#include <unistd.h>

RunResult runChromium(const TempFolder& folder, const std::string& page,
                      const std::vector<std::string>& arguments) {
  // The 60 seconds given to timeout are half of runCommand's own limit, so a hung browser normally
  // ends with timeout's exit status 124 instead of runCommand's kill.
  std::vector<std::string> words = {"timeout",
                                    "60",
                                    kChromium,
                                    "--headless",
                                    "--disable-gpu",
                                    "--disable-quic",
                                    "--no-first-run",
                                    "--disable-background-networking",
                                    "--disable-component-update",
                                    "--disable-sync",
                                    "--user-data-dir=" + folder.pathOf("profile")};
  if (::geteuid() == 0) words.push_back("--no-sandbox");
  words.insert(words.end(), arguments.begin(), arguments.end());
  words.push_back("file://" + folder.pathOf(page));
  return runCommand(folder, words);
}
