#pragma once

#include <string>

#include "days/day.h"
#include "history/open_history.h"
#include "support/temp_folder.h"

/// A history in a temporary folder, opened as a run opens it, at `kNow`.
struct HistoryFolder : TempFolder {
  static constexpr const char* kNow = "2026-12-23 09:00:00";
  std::string file = pathOf("TALLIX.DB");
  PosixFileSystem files;
  OpenedHistory open() { return openHistory(file, files, kNow); }
};

inline Day day(const char* iso) { return *dayOfIsoText(iso); }

/// Counts in every group, each a multiple of `scale`.
inline DayCounts someCounts(std::int64_t scale) {
  DayCounts counts;
  counts.speed[3] = 2 * scale;
  counts.speed[11] = scale;
  counts.weekday[1] = 3 * scale;
  counts.hour[23] = 5 * scale;
  counts.newUsers = scale;
  counts.messages = 7 * scale;
  counts.uploads = 11 * scale;
  counts.downloads = 13 * scale;
  counts.doors = 17 * scale;
  counts.minutesLogged = 19 * scale;
  return counts;
}
