/*
 * Decodes a PNG into packed RGB bytes with libpng's simplified API: the first call reads the
 * header and fills in the size, the second decodes into a buffer sized from it.
 */
#include "support/png_image.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

std::uint32_t PngImage::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height)
    throw std::out_of_range("pixel outside the picture");
  // Widened before multiplying, so a large picture can't overflow int. With width 4, pixel (1, 2)
  // starts at byte (2 * 4 + 1) * 3 = 27.
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)) *
                        3;
  return static_cast<std::uint32_t>(rgb[i]) << 16 | static_cast<std::uint32_t>(rgb[i + 1]) << 8 |
         rgb[i + 2];
}

PngImage readPng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    throw std::runtime_error("not a PNG picture: " + path);
  }
  image.format = PNG_FORMAT_RGB;
  PngImage result;
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  // The size macro reads image.format, so the format must be set first.
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    throw std::runtime_error("unreadable PNG picture: " + path);
  }
  return result;
}
