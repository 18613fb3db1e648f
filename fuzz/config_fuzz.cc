// The configuration reader over arbitrary TALLIX.CFG bytes: seven fields as the
// configuration's line model reads them, or 62 at the step of the first missing
// line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "config/config_file.h"
#include "errors/error.h"
#include "errors/step_scope.h"
#include "errors/steps.h"
#include "fuzz_support.h"
#include "support/fake_file_system.h"

namespace {

// ---- How TALLIX.CFG is cut into lines --------------------------------------
// Byte by byte: CR LF is one line end, any other CR or LF ends a line by
// itself, NUL bytes are dropped (so CR NUL LF is one line end too) and the
// first 1A ends the file. A last line without a line end is read whole.
std::vector<std::string> configLinesOf(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool lineOpen = false;  // a byte of the line being read was met
  bool afterCarriageReturn = false;
  for (const char c : bytes) {
    if (c == '\x1a') break;
    if (c == '\0') continue;
    const bool feedOfLineEnd = afterCarriageReturn && c == '\n';
    afterCarriageReturn = false;
    if (feedOfLineEnd) continue;
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      lineOpen = false;
      afterCarriageReturn = c == '\r';
    } else {
      line += c;
      lineOpen = true;
    }
  }
  if (lineOpen) lines.push_back(line);
  return lines;
}
// -----------------------------------------------------------------------------

std::string withoutTrailingBlanks(const std::string& text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

bool sameConfig(const Config& read, const std::vector<std::string>& lines) {
  return read.bbsName == withoutTrailingBlanks(lines[0]) &&
         read.dataDir == withoutTrailingBlanks(lines[2]) && read.displayFileName == lines[3] &&
         read.logCountText == lines[4] && read.options == lines[5] &&
         read.backupPrefix == withoutTrailingBlanks(lines[6]);
}

/// A folder or file name in DOS form: a drive letter and colon, or a
/// backslash anywhere.
bool inDosForm(const std::string& path) {
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive || path.find('\\') != std::string::npos;
}

/// The line (3, 4 or 7) whose name in DOS form the reader refuses, as it
/// reads them in order; 0 for none.
int refusedLine(const std::vector<std::string>& lines) {
  if (lines.size() >= 3 && inDosForm(withoutTrailingBlanks(lines[2]))) return 3;
  if (lines.size() >= 4 && inDosForm(lines[3])) return 4;
  if (lines.size() >= 7 && inDosForm(withoutTrailingBlanks(lines[6]))) return 7;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  FakeFileSystem files;
  files.files[kConfigFileName] = bytes;
  const std::vector<std::string> lines = configLinesOf(bytes);
  constexpr std::size_t kLines = 7;
  StepScope caller(0);
  try {
    const Config config = readConfig(files);
    require(lines.size() >= kLines, "a configuration is read only from seven lines");
    require(refusedLine(lines) == 0, "a name in DOS form is refused");
    require(sameConfig(config, lines), "the fields are the seven lines as read");
    require(logCountOf(config) >= 1, "there is at least one node");
  } catch (const Error& error) {
    if (const int line = refusedLine(lines); line != 0) {
      require(error.code == error_code::kBadFileName, "a name in DOS form fails with 64");
      require(stepInProgress() == step::configLine(line), "at the step of its line");
      return 0;
    }
    require(lines.size() < kLines, "a file of seven lines is read whole");
    require(error.code == error_code::kInputPastEnd, "a short file fails with 62");
    require(stepInProgress() == step::configLine(static_cast<int>(lines.size()) + 1),
            "a short file fails at the step of its first missing line");
  }
  return 0;
}
