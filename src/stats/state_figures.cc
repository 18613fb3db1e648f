/*
 * Turns the raw bytes of a state file into the figures that the forms show. The size is checked
 * before the header is decoded, and the header before its dates are used. The node records are
 * then added up one by one, and the total calls and the usage are worked out from the finished
 * totals.
 */
#include "stats/state_figures.h"

#include <algorithm>

#include "calendar/calendar.h"
#include "display/display_file.h"
#include "errors/error.h"
#include "state/record_totals.h"
#include "state/state_file.h"
#include "stats/stats_error.h"
#include "text/numeric_value.h"
#include "text/pieces.h"

namespace {

constexpr std::size_t kHeaderAndOneNode = 2;

void checkSize(std::size_t size) {
  // 263 bytes leave a remainder of 131 and are refused here. An empty file leaves 0, passes, and
  // is refused by the record count below.
  if (size % kRecordLength != 0) {
    throw StatsError{"not a TALLIX state file: " + std::to_string(size) +
                     " bytes are not a whole number of 132-byte records"};
  }
  if (size / kRecordLength < kHeaderAndOneNode) {
    throw StatsError{"not a TALLIX state file: fewer than a header and one node record"};
  }
}

void checkHeader(const HeaderRecord& header) {
  if (!headerIsValid(header.lastRunDate)) {
    throw StatsError{"not a TALLIX state file: its header was not written by TALLIX"};
  }
}

/// As a run estimates it, but at the moment of the last run: a start whose
/// month reads 0 counts from then, as it would from the run's now.
float minutesUpToLastRun(const HeaderRecord& header) {
  std::string_view startDate = header.startDate;
  std::string_view startTime = header.startTime;
  // Date and time are replaced together, so start and end are the same moment and the result is 0
  // minutes.
  if (fieldValue(startDate.substr(0, 2)) == 0) {
    startDate = header.lastRunDate;
    startTime = header.lastRunTime;
  }
  // The calendar's Error becomes a StatsError, the one type that callers of stateFigures are told
  // to expect.
  try {
    return static_cast<float>(
        elapsedMinutes(startDate, startTime, header.lastRunDate, header.lastRunTime));
  } catch (const Error&) {
    throw StatsError{"not a TALLIX state file: its header's dates do not read as dates"};
  }
}

std::string trimmed(std::string_view field) { return std::string(withoutTrailingBlanks(field)); }

}  // namespace

StateFigures stateFigures(std::string_view bytes, std::optional<int> nodeCount) {
  checkSize(bytes.size());
  const HeaderRecord header = decodeHeader(recordIn(bytes, 1));
  checkHeader(header);

  StateFigures figures;
  figures.startDate = trimmed(header.startDate);
  figures.startTime = trimmed(header.startTime);
  figures.lastRunDate = trimmed(header.lastRunDate);
  figures.lastRunTime = trimmed(header.lastRunTime);

  // The header takes one record: 396 bytes are 3 records, so 2 nodes.
  const int recordsHeld = static_cast<int>(bytes.size() / kRecordLength) - 1;
  // Only the count taken from the file is limited here; a given count is used as it is.
  const int nodes = nodeCount.value_or(std::min(recordsHeld, kMaxNodes));
  for (int node = 1; node <= nodes; ++node) {
    // Record 1 is the header, so node 1 is in record 2.
    NodeRecord record = decodeNode(recordIn(bytes, node + 1));
    addNodeRecord(figures.totals, node, record);
    figures.nodes.push_back({node, record});
  }
  figures.totalCalls = totalCalls(figures.totals);
  figures.elapsedMinutes = minutesUpToLastRun(header);
  figures.usagePercentage = usagePercentage(figures.totals.minutesLogged, figures.elapsedMinutes);
  return figures;
}
