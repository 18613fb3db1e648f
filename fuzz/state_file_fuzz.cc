// The state file's records and operations over arbitrary TALLIX.DAT contents:
// records decode and encode back byte for byte, counts are stored rounded and
// held at their limits, storing a node's record touches no other staged byte,
// and the file takes the staged bytes whole or, when the system refuses, not at
// all.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "errors/error.h"
#include "fuzz_support.h"
#include "records/records.h"
#include "state/record_codec.h"
#include "state/state_file.h"
#include "support/fake_clock.h"
#include "support/fake_file_system.h"
#include "support/memory_console.h"

namespace {

/// A count as its 16-bit field holds it, worked out on the exact value.
std::int16_t expectedStoredCount(float count) {
  // NaN compares false with both limits below and would reach the cast, so it gets its own result
  // of 0.
  if (std::isnan(count)) return 0;
  const double value = count;
  // The limits are applied before the cast because converting a value outside the 16-bit range is
  // undefined. Past them the floor is -32768 to 32766, so even one added still fits.
  if (value >= 32767) return 32767;
  if (value <= -32768) return -32768;
  double whole = std::floor(value);
  const double rest = value - whole;
  // Rounds to nearest with halves to the even neighbour: 2.5 has floor 2 and stays 2, 3.5 has
  // floor 3 and becomes 4, and -2.5 has floor -3 and becomes -2. The odd test is "not 0" because
  // fmod gives -1 for a negative odd number.
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2) != 0)) whole += 1;
  return static_cast<std::int16_t>(whole);
}

/// Record `index` counted from 0 (the header is 0).
RecordBytes recordAt(const std::string& file, std::size_t index) {
  // recordIn counts records from 1, so the header is its record 1 and node 3 its record 4.
  return recordIn(file, static_cast<int>(index) + 1);
}

void checkCodec(const RecordBytes& bytes) {
  // The same bytes go through both codecs whichever record they come from, so each codec must also
  // carry along bit patterns that no sensible record would hold.
  require(encodeHeader(decodeHeader(bytes)) == bytes, "a header record encodes back to its bytes");
  require(encodeNode(decodeNode(bytes)) == bytes, "a node record encodes back to its bytes");
}

template <std::size_t N>
void checkStoredCounts(const std::array<std::int16_t, N>& before,
                       const std::array<float, N>& tallies,
                       const std::array<std::int16_t, N>& after,
                       const std::array<float, N>& growth) {
  for (std::size_t i = 0; i < N; ++i) {
    // The sum is formed in float and rounded once; rounding the tally by itself first could give
    // another count.
    const float sum = static_cast<float>(before[i]) + tallies[i];
    require(storedCount(sum) == expectedStoredCount(sum), "a count is stored rounded and held");
    require(after[i] == expectedStoredCount(sum), "a stored record holds its counts and tallies");
    // Growth is measured between the stored values, not taken from the tally: 32760 with a tally
    // of 10 is held at 32767 and grows by 7. A NaN tally stores 0, so a count of 5 then grows by
    // -5.
    require(growth[i] == static_cast<float>(after[i] - before[i]),
            "a store gives back how much each count grew");
  }
}

/// A tally: mostly quarters around the field's range, so that halves and the
/// limits come up often, and now and then any bit pattern at all.
float tallyFrom(FuzzedDataProvider& input) {
  // Once the input is used up the provider returns the low end of each range, so this branch is
  // taken with a zero pattern and the tally is 0.0.
  if (input.ConsumeIntegralInRange(0, 7) == 0) {
    return std::bit_cast<float>(input.ConsumeIntegral<std::uint32_t>());
  }
  // Dividing by 4 gives -35000 to 35000 in steps of 0.25, which are exact in a float.
  return static_cast<float>(input.ConsumeIntegralInRange(-140000, 140000)) / 4;
}

template <std::size_t N>
void fill(FuzzedDataProvider& input, std::array<float, N>& counts) {
  for (float& count : counts) count = tallyFrom(input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  RunState state;
  state.logCount = input.ConsumeIntegralInRange(1, 12);
  state.firstNode = state.lastNode = input.ConsumeIntegralInRange(1, kMaxNodes);
  if (input.ConsumeBool()) state.firstNode = 1;
  // The node is drawn independently of logCount and may lie above it, so the store below also
  // reaches records that the loading loop never compares.
  const int node = state.lastNode;
  NodeTallies tallies;
  fill(input, tallies.speed);
  fill(input, tallies.weekday);
  fill(input, tallies.hour);
  const NodePosition position{input.ConsumeIntegral<std::int32_t>(),
                              input.ConsumeIntegral<std::int32_t>()};
  constexpr std::array<FileOperation, 4> kStoreOperations{
      FileOperation::kOpen, FileOperation::kWrite, FileOperation::kFlush, FileOperation::kRename};
  std::optional<FileOperation> failure;
  if (input.ConsumeBool()) failure = input.PickValueInArray(kStoreOperations);
  // This takes all the input that is left, so every other choice has to be drawn before it.
  const std::string before = input.ConsumeRemainingBytesAsString();

  checkCodec(recordAt(before, 0));
  checkCodec(recordAt(before, static_cast<std::size_t>(node)));

  FakeFileSystem files;
  files.files["TALLIX.DAT"] = before;
  FakeClock clock;
  MemoryConsole console;
  Platform platform{console, clock, files};
  const Config config;  // the state file in the current folder
  StagedStateFile staged = loadHeader(config, platform);
  require(staged.bytes == before, "the whole file is staged as it is");
  RunTotals totals;
  NodeTable positions{};
  loadNodeRecords(staged, state, totals, positions);
  // The expected positions are decoded from the untouched copy in `before`, so a change the loader
  // made to the staged bytes could not hide a wrong position.
  for (int n = 1; n <= state.logCount; ++n) {
    const NodeRecord record = decodeNode(recordAt(before, static_cast<std::size_t>(n)));
    require(positions[n].logLength == record.logLength &&
                positions[n].readPosition == record.readPosition,
            "the positions are loaded as stored");
  }
  require(staged.bytes == before, "loading changes no staged byte");

  const NodeTallies growth = storeNodeRecord(staged, node, position, tallies);
  const std::string after = staged.bytes;
  require(files.files["TALLIX.DAT"] == before, "a store changes only the staged bytes");
  // The header fills record 0, so node 1 starts one record length into the file.
  const std::size_t recordStart = static_cast<std::size_t>(node) * kRecordLength;
  // With an empty file and node 3, the staged bytes grow to four record lengths. A file already
  // longer than that keeps its size, including an incomplete record at its end.
  require(after.size() == std::max(before.size(), recordStart + kRecordLength),
          "a store extends the staged file only to the record it writes");
  for (std::size_t at = 0; at < after.size(); ++at) {
    if (at >= recordStart && at < recordStart + kRecordLength) continue;
    // Bytes between the old end of the file and the new record must be zeros.
    require(after[at] == (at < before.size() ? before[at] : '\0'),
            "a store leaves the bytes of the other records alone");
  }
  const RecordBytes oldBytes = recordAt(before, static_cast<std::size_t>(node));
  const RecordBytes newBytes = recordAt(after, static_cast<std::size_t>(node));
  const NodeRecord old = decodeNode(oldBytes);
  const NodeRecord stored = decodeNode(newBytes);
  require(stored.logLength == position.logLength && stored.readPosition == position.readPosition,
          "a stored record holds the node's position");
  checkStoredCounts(old.speed, tallies.speed, stored.speed, growth.speed);
  checkStoredCounts(old.weekday, tallies.weekday, stored.weekday, growth.weekday);
  checkStoredCounts(old.hour, tallies.hour, stored.hour, growth.hour);
  constexpr std::size_t kCountsEnd = 94;
  // The bytes before this offset may change and are checked above through their decoded fields;
  // the rest is compared raw.
  require(std::equal(oldBytes.begin() + kCountsEnd, oldBytes.end(), newBytes.begin() + kCountsEnd),
          "a store keeps the fields after the counts byte for byte");

  // The common data goes with the staged file to the disk, or nothing does.
  if (failure) files.failOn(*failure, EIO, "TALLIX.DAT");
  // A failure is armed only just before this, so loading and staging have run undisturbed.
  // `require` aborts instead of throwing, so a finding inside the try block cannot end up in the
  // catch.
  try {
    updateCommonData(staged, totals, clock, *replaceStateFile(config, files));
    require(!failure, "a refused operation fails the store");
    // The comparison uses staged.bytes as the update left it, since `after` was copied before the
    // common data was stored.
    require(files.files["TALLIX.DAT"] == staged.bytes,
            "the file holds the staged bytes after the store");
  } catch (const Error&) {
    // Without an armed failure an Error is itself a finding. Other exception types are not caught
    // here and end the run.
    require(failure.has_value(), "a store fails only when the system refuses");
    require(files.files["TALLIX.DAT"] == before, "a failed store leaves the file as it was");
  }
  return 0;
}
