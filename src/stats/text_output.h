#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

/// Where a form's text goes, a piece at a time: standard output, or the
/// file that -o replaces.
using TextSink = std::function<void(std::string_view)>;

/// A form's text handed to a sink in pieces of about `kPieceSize` bytes, so
/// that a form of any length costs the memory of one piece.
class TextOutput {
 public:
  static constexpr std::size_t kPieceSize = 64 * 1024;

  explicit TextOutput(TextSink sink) : sink_(std::move(sink)) {}

  void write(std::string_view text) {
    buffer_ += text;
    if (buffer_.size() >= kPieceSize) flush();
  }

  /// Hands what is buffered to the sink.
  void flush() {
    if (buffer_.empty()) return;
    sink_(buffer_);
    buffer_.clear();
  }

  /// What is written and not yet handed on.
  std::size_t buffered() const { return buffer_.size(); }

 private:
  TextSink sink_;
  std::string buffer_;
};
