#include "state/state_file.h"

#include <cstdint>

#include "platform/files.h"
#include "text/numeric_value.h"
#include "records/file_names.h"
#include "report/console_lines.h"
#include "state/record_codec.h"
#include "state/record_totals.h"

namespace {

constexpr std::string_view kMarker =
    "* * * Used By TALLIX. Do Not Delete or Modify! (Version 1.4) * * *";
constexpr std::string_view kStartOfDay = "00:00:00";
constexpr std::int64_t kHeaderRecordNumber = 1;
constexpr int kCommonTotalsNode = 1;

std::int64_t recordNumberOf(int node) { return node + 1; }

RecordFile openStateFile(const std::string& path, RecordFile::Access access) {
  return RecordFile(path, access, kRecordLength);
}

RecordBytes readRecord(RecordFile& file, std::int64_t number) {
  RecordBytes bytes;
  file.read(number, bytes);
  return bytes;
}

/// The header as the system writes it when it starts the statistics anew;
/// the tail stays as read.
HeaderRecord stampedHeader(HeaderRecord header, std::string_view today, std::string_view now,
                           std::string_view startDate, std::string_view startTime) {
  header.marker = kMarker;
  header.lastRunDate = today;
  header.lastRunTime = now;
  header.startDate = startDate;
  header.startTime = startTime;
  return header;
}

/// Takes the texts as they stand in the record, so that memory holds exactly
/// the bytes of the fields, padding and cutting included.
void takeHeaderTexts(RunState& state, const HeaderRecord& header) {
  state.lastRunDate = header.lastRunDate;
  state.lastRunTime = header.lastRunTime;
  state.startDate = header.startDate;
  state.startTime = header.startTime;
}

template <std::size_t N>
void addTallies(std::array<std::int16_t, N>& stored, const std::array<float, N>& tallies) {
  for (std::size_t i = 0; i < N; ++i) stored[i] = storedCount(stored[i] + tallies[i]);
}

/// A single node named on the command line beyond the configured nodes: it is
/// scanned, so its scan must resume where the last one stopped.
bool scansNodeBeyondLogCount(const RunState& state) {
  return state.firstNode == state.lastNode && state.firstNode > state.logCount &&
         state.firstNode <= kMaxNodes;
}

}  // namespace

void initialiseStateFile(const Config& config, RunState& state, Clock& clock) {
  state.step = 4000;
  const std::string path = stateFilePath(config);
  {
    state.step = 4001;
    RecordFile file = openStateFile(path, RecordFile::Access::kReadWrite);
    state.step = 4002;
    HeaderRecord header = decodeHeader(readRecord(file, kHeaderRecordNumber));
    state.step = 4003;
    std::string today = clock.dateText();
    std::string now = clock.timeText();
    RecordBytes written = encodeHeader(stampedHeader(header, today, now, today, now));
    file.write(kHeaderRecordNumber, written);
    state.step = 4004;
    takeHeaderTexts(state, decodeHeader(written));
    state.step = 4005;
    file.close();
  }
  state.step = 4006;
  RecordFile file = openStateFile(path, RecordFile::Access::kReadWrite);
  // Records beyond logCount + 1 are left as they are: a configuration with
  // fewer nodes than before must not lose the others' statistics.
  for (int node = 1; node <= state.logCount; ++node) {
    state.step = 4007;
    // Its content is replaced whole; the read only lets an unreadable record
    // fail at its own step.
    readRecord(file, recordNumberOf(node));
    state.step = 4008;
    // An empty record encodes as zero positions and counts and blank dates.
    file.write(recordNumberOf(node), encodeNode(NodeRecord{}));
  }
  state.step = 4009;
  file.close();
}

void loadHeader(const Config& config, RunState& state, Clock& clock) {
  state.step = 23;
  RecordFile file = openStateFile(stateFilePath(config), RecordFile::Access::kRead);
  takeHeaderTexts(state, decodeHeader(readRecord(file, kHeaderRecordNumber)));
  state.step = 24;
  // A header of zero bytes has no start yet; until one is stamped the
  // statistics count from now. The file keeps what it holds.
  if (fieldValue(std::string_view(state.startDate).substr(0, 2)) == 0) {
    state.startDate = clock.dateText();
    state.startTime = clock.timeText();
  }
  state.step = 25;
  file.close();
}

bool headerIsValid(const RunState& state) {
  return state.lastRunDate.size() >= 3 && state.lastRunDate[2] == '-';
}

void loadNodeRecords(const Config& config, RunState& state, RunTotals& totals,
                     NodeTable& positions) {
  state.step = 41;
  const std::string path = stateFilePath(config);
  state.step = 42;
  RecordFile file = openStateFile(path, RecordFile::Access::kRead);
  for (int node = 1; node <= state.logCount; ++node) {
    state.currentNode = node;
    state.step = 45;
    NodeRecord record = decodeNode(readRecord(file, recordNumberOf(node)));
    positions[node] = {record.logLength, record.readPosition};
    addNodeRecord(totals, node, record);
  }
  if (scansNodeBeyondLogCount(state)) {
    // Only its position: its counts are not part of the configured statistics.
    state.currentNode = state.firstNode;
    state.step = 45;
    NodeRecord record = decodeNode(readRecord(file, recordNumberOf(state.firstNode)));
    positions[state.firstNode] = {record.logLength, record.readPosition};
  }
  state.step = 51;
  file.close();
}

void storeNodeRecord(const Config& config, RunState& state, int node,
                     const NodeTable& positions, const NodeTallies& tallies) {
  state.step = 77;
  RecordFile file = openStateFile(stateFilePath(config), RecordFile::Access::kReadWrite);
  state.step = 78;
  // Decoded whole so that the fields after the counts go back byte for byte.
  NodeRecord record = decodeNode(readRecord(file, recordNumberOf(node)));
  state.step = 79;
  record.logLength = positions[node].logLength;
  record.readPosition = positions[node].readPosition;
  addTallies(record.speed, tallies.speed);
  addTallies(record.weekday, tallies.weekday);
  addTallies(record.hour, tallies.hour);
  state.step = 80;
  file.write(recordNumberOf(node), encodeNode(record));
  state.step = 81;
  file.close();
}

void stampStartDate(const Config& config, RunState& state, Clock& clock,
                    std::string_view startDate) {
  state.step = 4017;
  {
    RecordFile file = openStateFile(stateFilePath(config), RecordFile::Access::kReadWrite);
    HeaderRecord header = decodeHeader(readRecord(file, kHeaderRecordNumber));
    std::string today = clock.dateText();
    std::string now = clock.timeText();
    RecordBytes written = encodeHeader(stampedHeader(header, today, now, startDate, kStartOfDay));
    file.write(kHeaderRecordNumber, written);
    takeHeaderTexts(state, decodeHeader(written));
    file.close();
  }
}

void updateCommonData(const Config& config, RunState& state, const RunTotals& totals,
                      Clock& clock, Console& console) {
  state.step = 97;
  RecordFile file = openStateFile(stateFilePath(config), RecordFile::Access::kReadWrite);
  beginStatusLine(console);
  printText(console, "Updating Common Data...");
  endLine(console);
  endLine(console);
  endLine(console);

  state.step = 98;
  HeaderRecord header = decodeHeader(readRecord(file, kHeaderRecordNumber));
  header.lastRunDate = clock.dateText();
  header.lastRunTime = clock.timeText();
  state.step = 99;
  file.write(kHeaderRecordNumber, encodeHeader(header));

  state.step = 100;
  const std::int64_t commonRecord = recordNumberOf(kCommonTotalsNode);
  NodeRecord record = decodeNode(readRecord(file, commonRecord));
  CommonTotals& common = record.common;
  common.fromDate = totals.fromDate;
  common.toDate = totals.toDate;
  common.doors = storedCount(totals.doors);
  common.newUsers = storedCount(totals.newUsers);
  common.uploads = storedCount(totals.uploads);
  common.downloads = storedCount(totals.downloads);
  common.messages = storedCount(totals.messages);
  common.minutesLogged = storedCount(totals.minutesLogged);
  state.step = 101;
  file.write(commonRecord, encodeNode(record));
  state.step = 102;
  file.close();
}
