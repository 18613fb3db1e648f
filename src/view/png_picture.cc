/*
 * Lets libansilove draw the art in memory and returns the picture as a string of bytes.
 */
#include "view/png_picture.h"

#include <ansilove.h>

#include <vector>

#include "errors/error.h"

std::string pngOfAnsiArt(std::string_view ansi) {
  ansilove_ctx context;
  ansilove_options options;
  if (ansilove_init(&context, &options) != 0) throw Error{error_code::kIllegalValue};
  // The library reads the bytes where it is told to, mapped or not; it never
  // frees or changes them.
  std::vector<std::uint8_t> bytes(ansi.begin(), ansi.end());
  // The context only points into the vector, which therefore has to live until the library is
  // done.
  context.buffer = bytes.data();
  context.length = bytes.size();
  context.maplen = 0;
  options.font = ANSILOVE_FONT_CP437;
  options.bits = 9;
  options.columns = 80;
  options.icecolors = true;
  const int failed = ansilove_ansi(&context, &options);
  std::string png;
  if (failed == 0 && context.png.buffer != nullptr && context.png.length > 0) {
    png.assign(reinterpret_cast<const char*>(context.png.buffer),
               static_cast<std::size_t>(context.png.length));
  }
  // The error is read and the picture copied before the clean-up releases the context, and the
  // throw waits until after it, so that a failure leaks nothing.
  const bool outOfMemory = context.error == ANSILOVE_MEMORY_ERROR;
  ansilove_clean(&context);
  if (png.empty()) throw Error{outOfMemory ? error_code::kOutOfMemory : error_code::kIllegalValue};
  return png;
}
