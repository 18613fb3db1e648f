#pragma once

#include <cstdio>
#include <cstdlib>

/// What the fuzz targets share besides the tests' support.

/// Ends the run with a finding when `holds` is false; libFuzzer keeps the input.
inline void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}
