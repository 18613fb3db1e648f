#include "text/line_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TALLIX_X86 1
#endif

#include "errors/error.h"

namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFileMark = '\x1a';
constexpr std::size_t kPage = 4096;

/// Whether `byte` after `previous` needs one of the rules of `readLine()`
/// beyond the plain line end: NUL, a 1A byte (dropped, or the end), or a line
/// feed that is text.
bool needsReadLine(char previous, char byte) {
  return byte == '\0' || byte == kEndOfFileMark ||
         (byte == kLineFeed && previous != kCarriageReturn);
}

#if TALLIX_X86
/// The bytes of 32 from `at` that need `readLine()`, bit i for byte i; the
/// byte before `at` is read too.
__attribute__((target("avx2"))) inline std::uint32_t needingReadLine32(const char* at) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at - 1));
  const __m256i special = _mm256_or_si256(
      _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256()),
                      _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(kEndOfFileMark))),
      _mm256_andnot_si256(_mm256_cmpeq_epi8(before, _mm256_set1_epi8(kCarriageReturn)),
                          _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(kLineFeed))));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(special));
}

/// Where AVX2 runs, `firstNeedingReadLine` goes 64 bytes a step: `at` moves
/// over the whole steps without such a byte; the first one in the step that
/// has one, or null. The byte before `at` must be readable.
__attribute__((target("avx2"))) const char* firstNeedingReadLineAvx2(const char*& at,
                                                                     const char* end) {
  for (; end - at >= 64; at += 64) {
    const std::uint64_t found = needingReadLine32(at) | std::uint64_t{needingReadLine32(at + 32)}
                                                            << 32;
    if (found != 0) return at + __builtin_ctzll(found);
  }
  return nullptr;
}

bool hasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

/// The first byte in [begin, end) that needs `readLine()`, or end; the byte
/// before `begin` counts as no carriage return. One pass, 64 or 16 bytes a step.
const char* firstNeedingReadLine(const char* begin, const char* end) {
  const char* at = begin;
  char previous = '\0';
#if defined(__SSE2__)
  const __m128i nul = _mm_setzero_si128();
  const __m128i mark = _mm_set1_epi8(kEndOfFileMark);
  const __m128i lineFeed = _mm_set1_epi8(kLineFeed);
  const __m128i carriageReturn = _mm_set1_epi8(kCarriageReturn);
  if (end - at > 16) {
    previous = *at;
    if (needsReadLine('\0', *at)) return at;
    ++at;
#if TALLIX_X86
    if (hasAvx2()) {
      if (const char* found = firstNeedingReadLineAvx2(at, end)) return found;
    }
#endif
    for (; end - at >= 16; at += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 1));
      const __m128i special =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, nul), _mm_cmpeq_epi8(bytes, mark)),
                       _mm_andnot_si128(_mm_cmpeq_epi8(before, carriageReturn),
                                        _mm_cmpeq_epi8(bytes, lineFeed)));
      if (const int found = _mm_movemask_epi8(special); found != 0) {
        return at + __builtin_ctz(static_cast<unsigned>(found));
      }
    }
    previous = at[-1];
  }
#endif
  for (; at < end; previous = *at++) {
    if (needsReadLine(previous, *at)) return at;
  }
  return end;
}

/// The first byte in [begin, end) other than `byte`, or end: eight at a time,
/// for the long runs of NUL that a crash leaves in a log.
const char* firstOtherThan(const char* begin, const char* end, char byte) {
  const std::uint64_t run = 0x0101010101010101u * static_cast<unsigned char>(byte);
  for (; end - begin >= 8; begin += 8) {
    std::uint64_t word;
    std::memcpy(&word, begin, sizeof word);
    if (word != run) break;
  }
  while (begin < end && *begin == byte) ++begin;
  return begin;
}

/// Removes every `byte` from [begin, end), keeping the order of the others;
/// the end of what is kept.
char* withoutByte(char* begin, char* end, char byte) {
  char* out = static_cast<char*>(std::memchr(begin, byte, static_cast<std::size_t>(end - begin)));
  if (out == nullptr) return end;
  for (const char* in = out; in < end;) {
    in = firstOtherThan(in, end, byte);
    const void* next = std::memchr(in, byte, static_cast<std::size_t>(end - in));
    const char* piece = next ? static_cast<const char*>(next) : end;
    std::memmove(out, in, static_cast<std::size_t>(piece - in));
    out += piece - in;
    in = piece;
  }
  return out;
}

/// Removes the NUL bytes and the marks from [begin, end): the end of what is
/// kept.
char* withoutDropped(char* begin, char* end) {
  return withoutByte(begin, withoutByte(begin, end, '\0'), kEndOfFileMark);
}

std::size_t roundUpToPage(std::size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }
}  // namespace

LineReader::LineReader(InputFile& file, std::int64_t start, LastLine lastLine,
                       std::size_t blockSize)
    : file_(file),
      lastLine_(lastLine),
      blockSize_(blockSize < 16 ? 16 : blockSize),
      endOffset_(start) {
  if (start > 0) {
    char previous = '\0';
    file_.seek(start - 1);
    afterCarriageReturn_ = file_.read(&previous, 1) == 1 && previous == kCarriageReturn;
  }
  file_.seek(start);
}

std::int64_t LineReader::offset() const {
  return endOffset_ - static_cast<std::int64_t>(end_ - begin_ + droppedFromLine_);
}

bool LineReader::fill() {
  if (fileDone_) return false;
  const std::size_t kept = end_ - begin_;
  // A line longer than all that was consumed before it is read on behind
  // itself where there is room, and otherwise grows the buffer to twice its
  // size: a long line is copied a few times in all, not once for every block.
  const bool longLine = kept > begin_;
  if (!longLine || capacity_ - end_ < blockSize_) {
    // What is not consumed moves to just before the next page boundary, where
    // the read begins; the line being looked for stays whole.
    const std::size_t readAt = roundUpToPage(kept);
    if (longLine || capacity_ < readAt + blockSize_) {
      const std::size_t capacity =
          longLine ? std::max(2 * capacity_, readAt + blockSize_) : readAt + blockSize_;
      std::unique_ptr<char[]> grown(new char[capacity + kPage]);
      const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(grown.get()) % kPage;
      char* aligned = grown.get() + (misalignment == 0 ? 0 : kPage - misalignment);
      if (kept > 0) std::memcpy(aligned + readAt - kept, buffer_ + begin_, kept);
      storage_ = std::move(grown);
      buffer_ = aligned;
      capacity_ = capacity;
    } else if (kept > 0) {
      std::memmove(buffer_ + readAt - kept, buffer_ + begin_, kept);
    }
    begin_ = readAt - kept;
    end_ = readAt;
  }
  const std::size_t got = file_.read(buffer_ + end_, blockSize_);
  if (got == 0) {
    fileDone_ = true;
    return false;
  }
  end_ += got;
  endOffset_ += static_cast<std::int64_t>(got);
  return true;
}

std::size_t LineReader::dropFromLine(std::size_t from, std::size_t keep) {
  if (end_ - from < 2) return keep;
  // The last byte stays: what the next bytes mean may depend on the byte
  // right before them (a line feed before a carriage return, a mark).
  const std::size_t last = end_ - 1;
  const bool keeps = keep >= from && keep < last;
  char* out = withoutDropped(buffer_ + from, buffer_ + (keeps ? keep : last));
  std::size_t keptAt = keep;
  if (keeps) {
    keptAt = static_cast<std::size_t>(out - buffer_);
    *out++ = buffer_[keep];
    const std::size_t rest = last - keep - 1;
    std::memmove(out, buffer_ + keep + 1, rest);
    out = withoutDropped(out, out + rest);
  } else if (keep == last) {
    keptAt = static_cast<std::size_t>(out - buffer_);
  }
  *out++ = buffer_[last];
  const auto kept = static_cast<std::size_t>(out - buffer_);
  droppedFromLine_ += end_ - kept;
  end_ = kept;
  return keptAt;
}

std::string_view LineReader::plainLines() {
  if (located_) {
    // The line found ahead is found again when asked, and so is whether its
    // carriage return still waits for a line feed.
    located_ = false;
    afterCarriageReturn_ = false;
  }
  if (afterCarriageReturn_) {
    if (begin_ == end_ && !fill()) return {};
    if (buffer_[begin_] == kLineFeed) ++begin_;
    afterCarriageReturn_ = false;
  }
  if (begin_ == end_ && !fill()) return {};
  const char* const begin = buffer_ + begin_;
  const char* const special = firstNeedingReadLine(begin, buffer_ + end_);
  // The search goes back from the first byte that needs more: a line's length
  // at most.
  const std::size_t lastEnd =
      std::string_view(begin, static_cast<std::size_t>(special - begin)).rfind(kCarriageReturn);
  if (lastEnd == std::string_view::npos) return {};
  std::size_t length = lastEnd + 1;
  if (begin_ + length < end_ && begin[length] == kLineFeed) ++length;
  return std::string_view(begin, length);
}

void LineReader::consume(std::size_t bytes) {
  if (bytes == 0) return;
  begin_ += bytes;
  droppedFromLine_ = 0;
  // A carriage return at the end of what was read may still get its line feed.
  afterCarriageReturn_ = begin_ == end_ && buffer_[begin_ - 1] == kCarriageReturn;
}

bool LineReader::locateLine() {
  if (located_) return true;
  if (afterCarriageReturn_) {
    if (begin_ == end_ && !fill()) return false;
    if (buffer_[begin_] == kLineFeed) ++begin_;
    afterCarriageReturn_ = false;
  }
  if (begin_ == end_ && !fill()) return false;

  // Everything before searchFrom has been searched, and the line's NUL bytes
  // and stray marks before begin_ + cleaned have been dropped (a fill moves
  // begin_).
  std::size_t searchFrom = begin_;
  std::size_t cleaned = 0;
  // Where a run of marks that reached the end of what was buffered began.
  constexpr std::size_t kNoPosition = std::string_view::npos;
  std::size_t pendingMarks = kNoPosition;
  for (;;) {
    const char* base = buffer_;
    std::size_t length = end_ - searchFrom;
    const void* cr = std::memchr(base + searchFrom, kCarriageReturn, length);
    std::size_t crAt = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - base) : end_;
    std::size_t markAt = 0;
    const MarkSearch marks = findEndMark(searchFrom, crAt, markAt);
    // Marks right at searchFrom go on with that run.
    if (pendingMarks != kNoPosition && marks != MarkSearch::kNone && markAt == searchFrom) {
      markAt = pendingMarks;
    }
    pendingMarks = kNoPosition;
    if (marks == MarkSearch::kNeedsMore) {
      // The run of marks reaches what is buffered: what follows it decides.
      // It is not searched again, only what follows it, and of the run only
      // its first mark and the last byte are kept meanwhile.
      markAt = dropFromLine(begin_ + cleaned, markAt);
      const std::size_t marksFromBegin = markAt - begin_;
      const std::size_t searched = end_ - begin_;
      cleaned = searched - 1;
      const bool more = fill();
      markAt = begin_ + marksFromBegin;
      if (more) {
        pendingMarks = markAt;
        searchFrom = begin_ + searched;
        continue;
      }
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
    }
    // The line goes on past what is buffered, all of which has been searched.
    // Its NUL bytes go now, so that a region of them keeps nothing, and so do
    // its marks, each of them followed by other bytes.
    dropFromLine(begin_ + cleaned, kNoPosition);
    const std::size_t searched = end_ - begin_;
    cleaned = searched - 1;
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
  const char* base = buffer_;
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
  char* const text = buffer_ + begin_;
  char* end = buffer_ + lineEnd_;
  begin_ = nextBegin_;
  droppedFromLine_ = 0;
  // Dropped in place: the line's bytes are consumed. A log's stray marks are
  // dropped like NUL; elsewhere none is left in a line.
  end = withoutByte(text, end, '\0');
  if (lastLine_ == LastLine::kLeftUnread) end = withoutByte(text, end, kEndOfFileMark);
  return std::string_view(text, static_cast<std::size_t>(end - text));
}
