#pragma once

#include <string>
#include <vector>

#include "support/e2e.h"

/// Headless Chromium for the tests of the web pages: a page drawn as a
/// visitor's browser draws it, and what its own script finds there.

inline constexpr const char* kChromium = "/usr/bin/chromium";

/// Runs headless Chromium on `page` (a file of `folder`) with `arguments`, in
/// a profile of its own; the sandbox is left off only where Chromium refuses
/// to start with it, as root.
RunResult runChromium(const TempFolder& folder, const std::string& page,
                      const std::vector<std::string>& arguments);
