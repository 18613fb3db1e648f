// The line reader against the line model, in blocks of any size, and a log read
// in two runs (the host appended between them) against the same log read in one.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "errors/error.h"
#include "fuzz_support.h"
#include "platform/files.h"
#include "support/fake_file_system.h"
#include "support/line_model.h"
#include "text/line_reader.h"

namespace {

using LastLine = LineReader::LastLine;

ByteRoleRule ruleOf(LastLine lastLine) {
  return lastLine == LastLine::kLeftUnread ? logByteRole : firstMarkEndsText;
}

/// Every line the reader delivers from `start` on, and where it stops.
ModelLines readAll(std::string_view bytes, std::int64_t start, LastLine lastLine,
                   std::size_t blockSize) {
  FakeFileSystem files;
  files.files["LINES.TXT"] = std::string(bytes);
  const std::unique_ptr<InputFile> file = lastLine == LastLine::kLeftUnread
                                              ? files.openLog("LINES.TXT")
                                              : files.openForReading("LINES.TXT");
  LineReader reader(*file, start, lastLine, blockSize);
  ModelLines read;
  while (!reader.atEnd()) read.lines.emplace_back(reader.readLine());
  read.end = static_cast<std::size_t>(reader.offset());
  bool failedPastEnd = false;
  try {
    reader.readLine();
  } catch (const Error& error) {
    failedPastEnd = error.code == error_code::kInputPastEnd;
  }
  require(failedPastEnd, "a read past the last line fails with 62");
  return read;
}

bool sameLines(const ModelLines& a, const ModelLines& b) {
  return a.lines == b.lines && a.end == b.end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::size_t blockSize = input.ConsumeIntegralInRange<std::size_t>(1, 80);
  const std::size_t otherBlockSize = input.ConsumeIntegralInRange<std::size_t>(1, 80);
  const std::size_t cutChoice = input.ConsumeIntegral<std::uint16_t>();
  const std::string bytes = input.ConsumeRemainingBytesAsString();

  for (LastLine lastLine : {LastLine::kDelivered, LastLine::kLeftUnread}) {
    const ModelLines model = modelLines(bytes, ruleOf(lastLine), lastLine == LastLine::kDelivered);
    require(sameLines(readAll(bytes, 0, lastLine, blockSize), model),
            "the reader delivers the lines of the model");
  }

  // The next run starts where the last one stopped, on the log as it is now.
  const std::size_t cut = cutChoice % (bytes.size() + 1);
  const ModelLines oneRun = readAll(bytes, 0, LastLine::kLeftUnread, blockSize);
  const ModelLines firstRun =
      readAll(std::string_view(bytes).substr(0, cut), 0, LastLine::kLeftUnread, otherBlockSize);
  ModelLines twoRuns = readAll(bytes, static_cast<std::int64_t>(firstRun.end),
                               LastLine::kLeftUnread, otherBlockSize);
  twoRuns.lines.insert(twoRuns.lines.begin(), firstRun.lines.begin(), firstRun.lines.end());
  require(sameLines(twoRuns, oneRun), "a log read in two runs gives what one run gives");
  return 0;
}
