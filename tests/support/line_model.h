#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// A model of how text lines are read, byte by byte the way the rules are put,
/// with none of the reader's blocks and searches: the reader must agree with it.
/// A line ends at a carriage return; a line feed right after it belongs to the
/// line end. A line feed anywhere else is text, and so is a carriage return
/// right after such a line feed. Dropped bytes count as bytes between others
/// but are not part of any line.

/// What a byte is to the reader, which may depend on the bytes around it.
enum class ByteRole {
  kText,
  kDropped,  ///< not part of the line it stands in
  kEnd,      ///< ends the readable text; it and everything after it stay unread
};
using ByteRoleRule = ByteRole (*)(std::string_view bytes, std::size_t at);

/// NUL bytes are dropped, and the first 1A ends the readable text.
inline ByteRole firstMarkEndsText(std::string_view bytes, std::size_t at) {
  if (bytes[at] == '\0') return ByteRole::kDropped;
  if (bytes[at] == '\x1a') return ByteRole::kEnd;
  return ByteRole::kText;
}

/// The 1A rule of the activity logs: the host may go on writing after a stray
/// 1A, so in a log only a run of 1A bytes that reaches the end of the bytes
/// ends the readable text (at the first of them); any other 1A is dropped like NUL.
inline ByteRole logByteRole(std::string_view bytes, std::size_t at) {
  if (bytes[at] != '\x1a') return firstMarkEndsText(bytes, at);
  const bool runReachesEnd = bytes.find_first_not_of('\x1a', at) == std::string_view::npos;
  return runReachesEnd ? ByteRole::kEnd : ByteRole::kDropped;
}

struct ModelLines {
  std::vector<std::string> lines;
  std::size_t end = 0;  ///< the offset of the first byte left unread
};

/// The lines of `bytes`. A last line without a line end, whether the bytes or
/// the readable text end after it, is delivered when `deliverUnfinished`, and
/// left unread otherwise.
inline ModelLines modelLines(std::string_view bytes, ByteRoleRule roleOf, bool deliverUnfinished) {
  ModelLines model;
  std::string line;
  std::size_t lineStart = 0;
  bool afterLineEnd = false;       // the byte before is a carriage return that ended a line
  bool afterTextLineFeed = false;  // the byte before is a line feed that is text
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const ByteRole role = roleOf(bytes, at);
    if (role == ByteRole::kEnd) {
      if (at > lineStart && deliverUnfinished) {
        model.lines.push_back(line);
        model.end = at;
      } else {
        model.end = at > lineStart ? lineStart : at;
      }
      return model;
    }
    const char c = bytes[at];
    const bool feedOfLineEnd = afterLineEnd && c == '\n';
    const bool carriageReturnIsText = afterTextLineFeed;
    afterLineEnd = afterTextLineFeed = false;
    if (feedOfLineEnd) {
      lineStart = at + 1;
    } else if (role == ByteRole::kDropped) {
      continue;
    } else if (c == '\r' && !carriageReturnIsText) {
      model.lines.push_back(line);
      line.clear();
      lineStart = at + 1;
      afterLineEnd = true;
    } else {
      afterTextLineFeed = c == '\n';
      line += c;
    }
  }
  if (lineStart < bytes.size() && deliverUnfinished) {
    model.lines.push_back(line);
    model.end = bytes.size();
  } else {
    model.end = lineStart;
  }
  return model;
}
