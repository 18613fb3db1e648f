#include "view/display_source.h"

#include <cstdint>
#include <memory>

#include "errors/error.h"

namespace {

/// A file read once from its start to its end, as a pipe is: the reader's
/// first seek, to the start, is to where it stands already, and a pipe
/// could not make it.
class StraightThrough final : public InputFile {
 public:
  explicit StraightThrough(std::unique_ptr<InputFile> file) : file_(std::move(file)) {}

  std::int64_t length() override { return position_; }
  void seek(std::int64_t offset) override {
    if (offset != position_) throw Error{error_code::kPathAccess, -1, "cannot seek standard input"};
  }
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t got = file_->read(buffer, size);
    position_ += static_cast<std::int64_t>(got);
    return got;
  }

 private:
  std::unique_ptr<InputFile> file_;
  std::int64_t position_ = 0;
};

}  // namespace

Screen readDisplayFile(const std::string& path, FileSystem& files) {
  if (path != kStandardInputName) return readScreen(path, files);
  StraightThrough input(files.openStandardInput());
  return readScreen(input, "standard input");
}
