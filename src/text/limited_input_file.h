#pragma once

#include <cstdint>

#include "platform/files.h"

/// A file read only up to a byte offset, as if it ended there: for logs longer
/// than the positions the state file can hold, so that nothing is read that
/// could not be stored (and so would be read, and counted, again); and for a
/// piece of a log that one thread reads while others read the rest. It keeps
/// its own read position and reads the file at offsets, so that several of
/// them may read one open file at once.
class LimitedInputFile final : public InputFile {
 public:
  LimitedInputFile(InputFile& file, std::int64_t limit) : file_(file), limit_(limit) {}

  /// The whole file's length: the limit hides bytes from reading only.
  std::int64_t length() override { return file_.length(); }
  void seek(std::int64_t offset) override { position_ = offset; }
  std::size_t read(char* buffer, std::size_t size) override;
  std::size_t readAt(char* buffer, std::size_t size, std::int64_t offset) override;

 private:
  InputFile& file_;
  std::int64_t limit_;
  std::int64_t position_ = 0;
};
