#pragma once

#include <string>

/// Why tallix-stats shows nothing: said on standard error, exit status 1.
struct StatsError {
  std::string message;
};
