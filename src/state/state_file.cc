#include "state/state_file.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "errors/error.h"
#include "errors/step_scope.h"
#include "errors/steps.h"
#include "records/file_names.h"
#include "state/record_codec.h"
#include "state/record_totals.h"
#include "text/numeric_value.h"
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

RecordBytes readRecord(const StagedStateFile& staged, int number) {
  return recordIn(staged.bytes, number);
}

void writeRecord(StagedStateFile& staged, int number, const RecordBytes& bytes) {
  putRecord(staged.bytes, number, bytes);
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
Header headerTexts(const HeaderRecord& header) {
  return {header.lastRunDate, header.lastRunTime, header.startDate, header.startTime};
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

StagedStateFile loadHeader(const Config& config, Platform& platform) {
  StepScope steps(step::kOpenStateFile);
  StagedStateFile staged;
  staged.bytes = platform.files.readOrCreate(stateFilePath(config));
  staged.header = headerTexts(decodeHeader(readRecord(staged, kHeaderRecordNumber)));
  steps.enter(step::kDefaultStartDate);
  // A header of zero bytes has no start yet; until one is stamped the
  // statistics count from now. The file keeps what it holds.
  if (fieldValue(std::string_view(staged.header.startDate).substr(0, 2)) == 0) {
    staged.header.startDate = platform.clock.dateText();
    staged.header.startTime = platform.clock.timeText();
  }
  return staged;
}

std::uint64_t nodeRecordDigest(const StagedStateFile& staged, int node) {
  const NodeRecord record = decodeNode(readRecord(staged, recordNumberOf(node)));
  std::uint64_t digest = 0xcbf29ce484222325;
  const auto add = [&](std::int64_t value) {
    for (int byte = 0; byte < 8; ++byte) {
      digest =
          (digest ^ ((static_cast<std::uint64_t>(value) >> (8 * byte)) & 0xff)) * 0x100000001b3;
    }
  };
  add(record.logLength);
  add(record.readPosition);
  for (std::int16_t count : record.speed) add(count);
  for (std::int16_t count : record.weekday) add(count);
  for (std::int16_t count : record.hour) add(count);
  return digest;
}

bool headerIsValid(std::string_view lastRunDate) {
  return lastRunDate.size() >= 3 && lastRunDate[2] == '-';
}

bool stateFileIsBlank(const StagedStateFile& staged) {
  return std::ranges::all_of(staged.bytes, [](char c) { return c == '\0'; });
}

std::string keepInvalidStateFile(const Config& config, FileSystem& files) {
  StepScope steps(step::kKeepInvalidStateFile);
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
/// for nodes 1 to `logCount`, and writes them to `replacement`, entering the
/// steps of its work in the caller's `steps`.
void writeInitialisedStateFile(StagedStateFile& staged, int logCount, Clock& clock,
                               Replacement& replacement, StepScope& steps) {
  steps.enter(step::kReadOldHeader);
  HeaderRecord header = decodeHeader(readRecord(staged, kHeaderRecordNumber));
  steps.enter(step::kStampNewHeader);
  std::string today = clock.dateText();
  std::string now = clock.timeText();
  RecordBytes written = encodeHeader(stampedHeader(header, today, now, today, now));
  writeRecord(staged, kHeaderRecordNumber, written);
  steps.enter(step::kTakeNewHeader);
  staged.header = headerTexts(decodeHeader(written));
  steps.enter(step::kBlankNodeRecords);
  // Records beyond logCount + 1 are left as they are: a configuration with
  // fewer nodes than before must not lose the others' statistics.
  for (int node = 1; node <= logCount; ++node) {
    // An empty record encodes as zero positions and counts and blank dates.
    writeRecord(staged, recordNumberOf(node), encodeNode(NodeRecord{}));
  }
  steps.enter(step::kWriteNewStateFile);
  replacement.write(staged.bytes);
}

/// The initialised state file, written beside TALLIX.DAT and not yet in place.
std::unique_ptr<Replacement> initialisedReplacement(const Config& config, StagedStateFile& staged,
                                                    int logCount, Platform& platform,
                                                    StepScope& steps) {
  auto replacement = platform.files.replace(stateFilePath(config));
  writeInitialisedStateFile(staged, logCount, platform.clock, *replacement, steps);
  return replacement;
}

}  // namespace

void initialiseStateFile(const Config& config, StagedStateFile& staged, int logCount,
                         Platform& platform) {
  StepScope steps(step::kOpenNewStateFile);
  initialisedReplacement(config, staged, logCount, platform, steps)->commit();
}

void prepareInitialisedStateFile(const Config& config, StagedStateFile& staged, int logCount,
                                 Platform& platform) {
  StepScope steps(step::kOpenNewStateFile);
  initialisedReplacement(config, staged, logCount, platform, steps)->keep();
}

void loadNodeRecords(const StagedStateFile& staged, RunState& state, RunTotals& totals,
                     NodeTable& positions) {
  StepScope steps(step::kReadNodeRecord);
  for (int node = 1; node <= state.logCount; ++node) {
    state.currentNode = node;
    NodeRecord record = decodeNode(readRecord(staged, recordNumberOf(node)));
    positions[node] = {record.logLength, record.readPosition};
    addNodeRecord(totals, node, record);
  }
  if (scansNodeBeyondLogCount(state)) {
    // Only its position: its counts are not part of the configured statistics.
    state.currentNode = state.firstNode;
    NodeRecord record = decodeNode(readRecord(staged, recordNumberOf(state.firstNode)));
    positions[state.firstNode] = {record.logLength, record.readPosition};
  }
}

NodeTallies storeNodeRecord(StagedStateFile& staged, int node, const NodePosition& position,
                            const NodeTallies& tallies) {
  StepScope steps(step::kReadStoredNode);
  // Decoded whole so that the fields after the counts go back byte for byte.
  NodeRecord record = decodeNode(readRecord(staged, recordNumberOf(node)));
  steps.enter(step::kAddTallies);
  record.logLength = position.logLength;
  record.readPosition = position.readPosition;
  NodeTallies growth;
  growth.speed = addTallies(record.speed, tallies.speed);
  growth.weekday = addTallies(record.weekday, tallies.weekday);
  growth.hour = addTallies(record.hour, tallies.hour);
  steps.enter(step::kWriteNodeRecord);
  writeRecord(staged, recordNumberOf(node), encodeNode(record));
  return growth;
}

void stampStartDate(StagedStateFile& staged, Clock& clock, std::string_view startDate) {
  StepScope steps(step::kStampStartDate);
  HeaderRecord header = decodeHeader(readRecord(staged, kHeaderRecordNumber));
  std::string today = clock.dateText();
  std::string now = clock.timeText();
  RecordBytes written = encodeHeader(stampedHeader(header, today, now, startDate, kStartOfDay));
  writeRecord(staged, kHeaderRecordNumber, written);
  staged.header = headerTexts(decodeHeader(written));
}

void holdCountersToStoredRange(RunTotals& totals) {
  for (float* counter : {&totals.minutesLogged, &totals.doors, &totals.newUsers, &totals.uploads,
                         &totals.downloads, &totals.messages}) {
    *counter = std::clamp(*counter, -32768.0f, 32767.0f);
  }
}

std::unique_ptr<Replacement> replaceStateFile(const Config& config, FileSystem& files) {
  StepScope steps(step::kOpenStateFileForCommonData);
  return files.replace(stateFilePath(config));
}

void updateCommonData(StagedStateFile& staged, const RunTotals& totals, Clock& clock,
                      Replacement& replacement) {
  StepScope steps(step::kStampLastRun);
  HeaderRecord header = decodeHeader(readRecord(staged, kHeaderRecordNumber));
  header.lastRunDate = clock.dateText();
  header.lastRunTime = clock.timeText();
  steps.enter(step::kWriteHeader);
  writeRecord(staged, kHeaderRecordNumber, encodeHeader(header));

  steps.enter(step::kReadCommonRecord);
  const int commonRecord = recordNumberOf(kCommonTotalsNode);
  NodeRecord record = decodeNode(readRecord(staged, commonRecord));
  CommonTotals& common = record.common;
  common.fromDate = totals.fromDate;
  common.toDate = totals.toDate;
  common.doors = storedCount(totals.doors);
  common.newUsers = storedCount(totals.newUsers);
  common.uploads = storedCount(totals.uploads);
  common.downloads = storedCount(totals.downloads);
  common.messages = storedCount(totals.messages);
  common.minutesLogged = storedCount(totals.minutesLogged);
  steps.enter(step::kWriteCommonRecord);
  writeRecord(staged, commonRecord, encodeNode(record));
  replacement.write(staged.bytes);
  replacement.commit();
}
