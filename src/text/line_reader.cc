#include "text/line_reader.h"

#include <cstring>

#include "errors/error.h"

namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFileMark = '\x1a';
}  // namespace

LineReader::LineReader(InputFile& file, std::int64_t start, LastLine lastLine,
                       std::size_t blockSize)
    : file_(file), lastLine_(lastLine), blockSize_(blockSize < 16 ? 16 : blockSize),
      bufferStart_(start) {
  if (start > 0) {
    char previous = '\0';
    file_.seek(start - 1);
    afterCarriageReturn_ = file_.read(&previous, 1) == 1 && previous == kCarriageReturn;
  }
  file_.seek(start);
}

bool LineReader::fill() {
  if (fileDone_) return false;
  if (begin_ > 0) {
    // Keep only what is not consumed; the line being looked for stays whole.
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    bufferStart_ += static_cast<std::int64_t>(begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (buffer_.size() < end_ + blockSize_) buffer_.resize(end_ + blockSize_);
  std::size_t got = file_.read(buffer_.data() + end_, blockSize_);
  if (got == 0) {
    fileDone_ = true;
    return false;
  }
  end_ += got;
  return true;
}

bool LineReader::locateLine() {
  if (located_) return true;
  if (afterCarriageReturn_) {
    if (begin_ == end_ && !fill()) return false;
    if (buffer_[begin_] == kLineFeed) ++begin_;
    afterCarriageReturn_ = false;
  }
  if (begin_ == end_ && !fill()) return false;

  std::size_t searchFrom = begin_;
  for (;;) {
    const char* base = buffer_.data();
    std::size_t length = end_ - searchFrom;
    const void* cr = std::memchr(base + searchFrom, kCarriageReturn, length);
    std::size_t crAt = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - base) : end_;
    std::size_t markAt = 0;
    const MarkSearch marks = findEndMark(searchFrom, crAt, markAt);
    if (marks == MarkSearch::kNeedsMore) {
      // The run of marks reaches what is buffered: what follows it decides.
      const std::size_t fromBegin = markAt - begin_;
      const bool more = fill();
      searchFrom = begin_ + fromBegin;
      if (more) continue;
      markAt = searchFrom;
    }
    if (marks != MarkSearch::kNone) {
      // The mark ends the text; it stays unread for every later reader too.
      lineEnd_ = nextBegin_ = markAt;
      if (lineEnd_ == begin_) return false;
      // In a log, a line the marks cut short is unfinished: the host may
      // write on after them, and the next run reads the line whole.
      if (lastLine_ == LastLine::kLeftUnread) return false;
      located_ = true;
      return true;
    }
    if (cr) {
      if (crAt > begin_ && base[crAt - 1] == kLineFeed) {
        // A line feed followed by a carriage return is text, not a line end.
        searchFrom = crAt + 1;
        if (searchFrom < end_) continue;
      } else {
        lineEnd_ = crAt;
        nextBegin_ = crAt + 1;
        located_ = true;
        if (nextBegin_ < end_) {
          if (base[nextBegin_] == kLineFeed) ++nextBegin_;
        } else {
          afterCarriageReturn_ = true;  // its line feed may still come
        }
        return true;
      }
    } else {
      searchFrom = end_;
    }
    std::size_t searched = searchFrom - begin_;
    if (fill()) {
      searchFrom = begin_ + searched;
      continue;
    }
    // The end of the file without a line end.
    if (lastLine_ == LastLine::kLeftUnread) return false;
    lineEnd_ = nextBegin_ = end_;
    located_ = true;
    return true;
  }
}

LineReader::MarkSearch LineReader::findEndMark(std::size_t from, std::size_t to,
                                               std::size_t& markAt) const {
  const char* base = buffer_.data();
  while (from < to) {
    const void* mark = std::memchr(base + from, kEndOfFileMark, to - from);
    if (mark == nullptr) return MarkSearch::kNone;
    markAt = static_cast<std::size_t>(static_cast<const char*>(mark) - base);
    // In other files the first mark ends the text.
    if (lastLine_ == LastLine::kDelivered) return MarkSearch::kEnd;
    // In a log only marks that reach its end are the end: the host may write
    // on after a stray one, which is then dropped from the text like NUL.
    std::size_t runEnd = markAt;
    while (runEnd < end_ && base[runEnd] == kEndOfFileMark) ++runEnd;
    if (runEnd == end_) return fileDone_ ? MarkSearch::kEnd : MarkSearch::kNeedsMore;
    from = runEnd;
  }
  return MarkSearch::kNone;
}

bool LineReader::atEnd() { return !locateLine(); }

std::string_view LineReader::readLine() {
  if (!locateLine()) throw Error{error_code::kInputPastEnd};
  located_ = false;
  const char* text = buffer_.data() + begin_;
  std::size_t length = lineEnd_ - begin_;
  begin_ = nextBegin_;
  // A log's stray marks are dropped like NUL; elsewhere none is left in a line.
  const bool hasNul = std::memchr(text, '\0', length) != nullptr;
  const bool hasMark = lastLine_ == LastLine::kLeftUnread &&
                       std::memchr(text, kEndOfFileMark, length) != nullptr;
  if (!hasNul && !hasMark) return std::string_view(text, length);
  scratch_.clear();
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] != '\0' && text[i] != kEndOfFileMark) scratch_ += text[i];
  }
  return scratch_;
}
