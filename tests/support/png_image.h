#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// A PNG picture's pixels, read with libpng, for tests that check what a
/// picture shows.
struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  ///< three bytes a pixel, rows from the top

  /// The pixel's colour as 0xRRGGBB.
  std::uint32_t at(int x, int y) const;
};

/// Reads the PNG file at `path`; throws std::runtime_error when it is none.
PngImage readPng(const std::string& path);
