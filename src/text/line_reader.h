#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

/// Reads text lines in the DOS manner from an open file, in large blocks. A line
/// ends at a carriage return; a line feed right after it belongs to the line
/// end. A line feed anywhere else, and a carriage return right after such a line
/// feed, are text. NUL bytes are dropped. A Ctrl-Z byte (1A) ends the readable
/// text and is never consumed; in an activity log (kLeftUnread) only a run of
/// them that reaches the log's end does so (a line before them without its
/// line end is unfinished, as at the end of the log), and a 1A followed by any
/// other byte is dropped like NUL, since the host may go on writing after it.
/// Lines have no length limit. The time is linear in the bytes read, whatever
/// the lengths of the lines; memory is bounded by the block size plus twice the
/// longest line without its NUL bytes and marks (a region of them keeps
/// nothing).
class LineReader {
 public:
  enum class LastLine {
    kDelivered,   ///< a last line without a line end is read whole (configuration)
    kLeftUnread,  ///< ... is left for a later run (activity logs)
  };

  /// Reads `file` from the 0-based byte offset `start`, which must be the start
  /// of a line. After a carriage return that ended the line before, a line feed
  /// at `start` is the rest of that line end (the host wrote the two in two
  /// goes) and no text.
  LineReader(InputFile& file, std::int64_t start, LastLine lastLine,
             std::size_t blockSize = 256 * 1024);

  /// Whether no line is left: no byte, the 1A mark, or (kLeftUnread) only an
  /// unfinished last line.
  bool atEnd();
  /// The next line without its line end, valid until the next call.
  /// Throws 62 (input past end of file) when `atEnd()`.
  std::string_view readLine();
  /// The 0-based offset of the first byte not yet consumed.
  std::int64_t offset() const;

  /// The fast way through a log: the buffered whole lines from the next one on
  /// that need none of the special rules (no NUL, no 1A, no line feed but the
  /// one right after a carriage return), so that every carriage return in them
  /// ends a line and one line feed right after it belongs to that line end.
  /// Ends at a line end. Empty when the next line needs `readLine()`. Nothing
  /// is consumed: `consume` the bytes of the lines used; valid until then.
  std::string_view plainLines();
  /// Consumes the first `bytes` of what `plainLines()` gave, which end at a
  /// line end of it.
  void consume(std::size_t bytes);

 private:
  /// Reads another block behind what is buffered; false at the end of the file.
  bool fill();
  /// Finds the next line from `begin_` and keeps its bounds; false when none.
  bool locateLine();
  /// Drops the NUL bytes and the marks of the line being looked for from
  /// `from` up to the last byte buffered, which stays, and but for the one at
  /// `keep` (a run of marks that may end the text begins there): where that
  /// one is then. Every mark dropped is one that other bytes follow.
  std::size_t dropFromLine(std::size_t from, std::size_t keep);

  enum class MarkSearch { kNone, kEnd, kNeedsMore };
  /// Looks for a 1A byte in [from, to) that ends the readable text; `markAt`
  /// is its index (or, with kNeedsMore, that of a run of marks reaching the end
  /// of what is buffered).
  MarkSearch findEndMark(std::size_t from, std::size_t to, std::size_t& markAt) const;

  InputFile& file_;
  LastLine lastLine_;
  std::size_t blockSize_;
  /// The buffer, reads landing on page boundaries (the system copies to an
  /// aligned destination several times faster); what a read carries over stays
  /// right before the read's destination.
  std::unique_ptr<char[]> storage_;
  std::size_t capacity_ = 0;
  char* buffer_ = nullptr;
  std::size_t begin_ = 0;       ///< first unconsumed byte in buffer_
  std::size_t end_ = 0;         ///< end of the bytes buffered
  std::int64_t endOffset_ = 0;  ///< file offset of the byte after the last one read
  /// Bytes dropped from the buffer between begin_ and end_ (NUL, stray
  /// marks), all of them from the line that begins at begin_.
  std::size_t droppedFromLine_ = 0;
  bool fileDone_ = false;
  bool afterCarriageReturn_ = false;  ///< the last byte consumed was a line-ending CR
  bool located_ = false;              ///< the next line's bounds below are known
  std::size_t lineEnd_ = 0;           ///< end of the located line's text
  std::size_t nextBegin_ = 0;         ///< where the line after it begins
};
