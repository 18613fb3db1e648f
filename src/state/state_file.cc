#include "state/state_file.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "errors/error.h"
#include "records/file_names.h"
#include "report/console_lines.h"
#include "state/record_codec.h"
#include "text/numeric_value.h"
#include "state/record_totals.h"
#include "version/version.h"

namespace {

// It names the version that wrote the file; nothing reads it back, so a file
// of any version is recognised by any other.
const std::string kMarker = "* * * Used By TALLIX. Do Not Delete or Modify! (Version " +
                            std::string(kProgramVersion) + ") * * *";
constexpr std::string_view kStartOfDay = "00:00:00";
constexpr int kHeaderRecordNumber = 1;
constexpr int kCommonTotalsNode = 1;

int recordNumberOf(int node) { return node + 1; }

RecordBytes readRecord(const RunState& state, int number) {
  return recordIn(state.stagedStateFile, number);
}

void writeRecord(RunState& state, int number, const RecordBytes& bytes) {
  putRecord(state.stagedStateFile, number, bytes);
}

/// Puts the staged bytes in the state file's place at once.
void storeStagedFile(const RunState& state, Replacement& replacement) {
  replacement.write(state.stagedStateFile);
  replacement.commit();
}

/// The header as TALLIX writes it when it starts the statistics anew;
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

/// Adds the tallies to the stored counts and gives back how much each grew.
template <std::size_t N>
std::array<float, N> addTallies(std::array<std::int16_t, N>& stored,
                                const std::array<float, N>& tallies) {
  std::array<float, N> growth{};
  for (std::size_t i = 0; i < N; ++i) {
    const std::int16_t before = stored[i];
    stored[i] = storedCount(stored[i] + tallies[i]);
    growth[i] = static_cast<float>(stored[i] - before);
  }
  return growth;
}

/// A single node named on the command line beyond the configured nodes: it is
/// scanned, so its scan must resume where the last one stopped.
bool scansNodeBeyondLogCount(const RunState& state) {
  return state.firstNode == state.lastNode && state.firstNode > state.logCount &&
         state.firstNode <= kMaxNodes;
}

}  // namespace

void loadHeader(const Config& config, RunState& state, Platform& platform) {
  state.step = 23;
  state.stagedStateFile = platform.files.readOrCreate(stateFilePath(config));
  takeHeaderTexts(state, decodeHeader(readRecord(state, kHeaderRecordNumber)));
  state.step = 24;
  // A header of zero bytes has no start yet; until one is stamped the
  // statistics count from now. The file keeps what it holds.
  if (fieldValue(std::string_view(state.startDate).substr(0, 2)) == 0) {
    state.startDate = platform.clock.dateText();
    state.startTime = platform.clock.timeText();
  }
  state.step = 25;
}

bool headerIsValid(const RunState& state) {
  return state.lastRunDate.size() >= 3 && state.lastRunDate[2] == '-';
}

bool stateFileIsBlank(const RunState& state) {
  return std::ranges::all_of(state.stagedStateFile, [](char c) { return c == '\0'; });
}

std::string keepInvalidStateFile(const Config& config, RunState& state, FileSystem& files) {
  state.step = 1000;
  const std::string base = stateFilePath(config) + ".invalid";
  for (int number = 1;; ++number) {
    const std::string name = number == 1 ? base : base + "." + std::to_string(number);
    try {
      // Copied from the file itself with its owner and mode: what it held may
      // be for few eyes.
      files.copyToNew(stateFilePath(config), name);
      return name;
    } catch (const Error& error) {
      if (error.code != error_code::kFileExists) throw;
    }
  }
}

namespace {

/// Stages a new header with today as start and last run, and zeroed records
/// for nodes 1 to `state.logCount`, and writes them to `replacement`
/// (steps 4002 to 4008).
void writeInitialisedStateFile(RunState& state, Clock& clock, Replacement& replacement) {
  state.step = 4002;
  HeaderRecord header = decodeHeader(readRecord(state, kHeaderRecordNumber));
  state.step = 4003;
  std::string today = clock.dateText();
  std::string now = clock.timeText();
  RecordBytes written = encodeHeader(stampedHeader(header, today, now, today, now));
  writeRecord(state, kHeaderRecordNumber, written);
  state.step = 4004;
  takeHeaderTexts(state, decodeHeader(written));
  // Records beyond logCount + 1 are left as they are: a configuration with
  // fewer nodes than before must not lose the others' statistics.
  for (int node = 1; node <= state.logCount; ++node) {
    state.step = 4007;
    // An empty record encodes as zero positions and counts and blank dates.
    writeRecord(state, recordNumberOf(node), encodeNode(NodeRecord{}));
  }
  state.step = 4008;
  replacement.write(state.stagedStateFile);
}

}  // namespace

void initialiseStateFile(const Config& config, RunState& state, Platform& platform) {
  state.step = 4000;
  state.step = 4001;
  auto replacement = platform.files.replace(stateFilePath(config));
  writeInitialisedStateFile(state, platform.clock, *replacement);
  replacement->commit();
  state.step = 4009;
}

void prepareInitialisedStateFile(const Config& config, RunState& state, Platform& platform) {
  state.step = 4000;
  state.step = 4001;
  auto replacement = platform.files.replace(stateFilePath(config));
  writeInitialisedStateFile(state, platform.clock, *replacement);
  replacement->keep();
  state.step = 4009;
}

void loadNodeRecords(RunState& state, RunTotals& totals, NodeTable& positions) {
  state.step = 41;
  state.step = 42;
  for (int node = 1; node <= state.logCount; ++node) {
    state.currentNode = node;
    state.step = 45;
    NodeRecord record = decodeNode(readRecord(state, recordNumberOf(node)));
    positions[node] = {record.logLength, record.readPosition};
    addNodeRecord(totals, node, record);
  }
  if (scansNodeBeyondLogCount(state)) {
    // Only its position: its counts are not part of the configured statistics.
    state.currentNode = state.firstNode;
    state.step = 45;
    NodeRecord record = decodeNode(readRecord(state, recordNumberOf(state.firstNode)));
    positions[state.firstNode] = {record.logLength, record.readPosition};
  }
  state.step = 51;
}

NodeTallies storeNodeRecord(RunState& state, int node, const NodePosition& position,
                            const NodeTallies& tallies) {
  state.step = 78;
  // Decoded whole so that the fields after the counts go back byte for byte.
  NodeRecord record = decodeNode(readRecord(state, recordNumberOf(node)));
  state.step = 79;
  record.logLength = position.logLength;
  record.readPosition = position.readPosition;
  NodeTallies growth;
  growth.speed = addTallies(record.speed, tallies.speed);
  growth.weekday = addTallies(record.weekday, tallies.weekday);
  growth.hour = addTallies(record.hour, tallies.hour);
  state.step = 80;
  writeRecord(state, recordNumberOf(node), encodeNode(record));
  state.step = 81;
  return growth;
}

void stampStartDate(RunState& state, Clock& clock, std::string_view startDate) {
  state.step = 4017;
  HeaderRecord header = decodeHeader(readRecord(state, kHeaderRecordNumber));
  std::string today = clock.dateText();
  std::string now = clock.timeText();
  RecordBytes written = encodeHeader(stampedHeader(header, today, now, startDate, kStartOfDay));
  writeRecord(state, kHeaderRecordNumber, written);
  takeHeaderTexts(state, decodeHeader(written));
}

void holdCountersToStoredRange(RunTotals& totals) {
  for (float* counter : {&totals.minutesLogged, &totals.doors, &totals.newUsers, &totals.uploads,
                         &totals.downloads, &totals.messages}) {
    *counter = std::clamp(*counter, -32768.0f, 32767.0f);
  }
}

void updateCommonData(const Config& config, RunState& state, const RunTotals& totals,
                      Platform& platform) {
  state.step = 97;
  auto replacement = platform.files.replace(stateFilePath(config));
  beginStatusLine(platform.console);
  printText(platform.console, "Updating Common Data...");
  endLine(platform.console);
  endLine(platform.console);
  endLine(platform.console);

  state.step = 98;
  HeaderRecord header = decodeHeader(readRecord(state, kHeaderRecordNumber));
  header.lastRunDate = platform.clock.dateText();
  header.lastRunTime = platform.clock.timeText();
  state.step = 99;
  writeRecord(state, kHeaderRecordNumber, encodeHeader(header));

  state.step = 100;
  const int commonRecord = recordNumberOf(kCommonTotalsNode);
  NodeRecord record = decodeNode(readRecord(state, commonRecord));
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
  writeRecord(state, commonRecord, encodeNode(record));
  storeStagedFile(state, *replacement);
  state.step = 102;
}
