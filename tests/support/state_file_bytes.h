#pragma once

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "state/record_codec.h"

/// The state file's bytes as tests build and read them, through the record
/// codec the program itself uses, so that a test never keeps a layout of its
/// own that the program no longer writes.

/// The header's marker field: the text and its 18 blanks.
inline const std::string kMarkerField =
    "* * * Used By TALLIX. Do Not Delete or Modify! (Version 1.4) * * *" + std::string(18, ' ');

inline std::string bytesOf(const RecordBytes& record) {
  return std::string(record.begin(), record.end());
}

inline HeaderRecord headerIn(const std::string& file) { return decodeHeader(recordIn(file, 1)); }
inline NodeRecord nodeIn(const std::string& file, int node) {
  return decodeNode(recordIn(file, node + 1));
}

/// A header as the program writes it, with the marker.
inline std::string headerBytes(const std::string& lastRunDate, const std::string& lastRunTime,
                               const std::string& startDate, const std::string& startTime,
                               const std::string& tail = std::string(12, '\0')) {
  HeaderRecord header{kMarkerField, lastRunDate, lastRunTime, startDate, startTime, {}};
  std::copy_n(tail.begin(), std::min<std::size_t>(12, tail.size()), header.tail.begin());
  return bytesOf(encodeHeader(header));
}

/// A node record in a failed comparison.
inline void PrintTo(const NodeRecord& node, std::ostream* out) {
  const CommonTotals& common = node.common;
  *out << "length " << node.logLength << " position " << node.readPosition << " speed "
       << testing::PrintToString(node.speed) << " weekday " << testing::PrintToString(node.weekday)
       << " hour " << testing::PrintToString(node.hour) << " dates \"" << common.fromDate
       << "\" to \"" << common.toDate << "\" doors " << common.doors << " new users "
       << common.newUsers << " uploads " << common.uploads << " downloads " << common.downloads
       << " messages " << common.messages << " minutes " << common.minutesLogged;
}

inline std::string nodeBytes(const NodeRecord& node) { return bytesOf(encodeNode(node)); }

/// A node record as initialisation leaves it: zero positions and counts,
/// blank dates, zero counters.
inline std::string blankNodeBytes() { return nodeBytes(NodeRecord{}); }
