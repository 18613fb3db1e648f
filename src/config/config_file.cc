#include "config/config_file.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "errors/error.h"
#include "errors/step_scope.h"
#include "errors/steps.h"
#include "platform/files.h"
#include "platform/path_form.h"
#include "text/numeric_value.h"
#include "text/pieces.h"

namespace {

/// The configuration file's lines, as editors of either kind write them: CR
/// LF is one line end, and any other CR or LF ends a line by itself (so LF CR
/// is two, with an empty line between). NUL bytes are dropped, and a Ctrl-Z
/// ends the file. The file is a few lines long and read whole.
class ConfigLines {
 public:
  explicit ConfigLines(InputFile& file) : text_(readRemaining(file)) {
    text_.resize(std::min(text_.size(), text_.find('\x1a')));
    std::erase(text_, '\0');
  }

  /// The next line without its end; 62 when nothing is left.
  std::string_view readLine() {
    if (next_ >= text_.size()) throw Error{error_code::kInputPastEnd};
    const std::size_t end = std::min(text_.find_first_of("\r\n", next_), text_.size());
    const std::string_view line = std::string_view(text_).substr(next_, end - next_);
    next_ = end + 1;
    if (end < text_.size() && text_[end] == '\r' && next_ < text_.size() && text_[next_] == '\n') {
      ++next_;
    }
    return line;
  }

 private:
  std::string text_;
  std::size_t next_ = 0;
};

/// A folder or file named in DOS form is refused where it is read: used as it
/// stands, it would make files of that literal name in the current folder.
void refuseForeignForm(std::string_view path, int line, const char* what) {
  if (!isForeignPathForm(path)) return;
  throw Error{error_code::kBadFileName, -1,
              "TALLIX.CFG line " + std::to_string(line) + " names " + what + " in DOS form (" +
                  std::string(path) +
                  "); write it as this system names it, with / between folders and no drive "
                  "letter (such as /bbs/ or data/)"};
}

}  // namespace

Config readConfig(FileSystem& files) {
  StepScope steps(step::kOpenConfig);
  const std::unique_ptr<InputFile> file = files.openForReading(kConfigFileName);
  ConfigLines lines(*file);
  auto line = [&](int number) {
    steps.enter(step::configLine(number));
    return lines.readLine();
  };
  Config config;
  config.bbsName = std::string(withoutTrailingBlanks(line(1)));
  line(2);
  config.dataDir = std::string(withoutTrailingBlanks(line(3)));
  refuseForeignForm(config.dataDir, 3, "the data folder");
  config.displayFileName = std::string(line(4));
  refuseForeignForm(config.displayFileName, 4, "the display file");
  config.logCountText = std::string(line(5));
  config.options = std::string(line(6));
  config.backupPrefix = std::string(withoutTrailingBlanks(line(7)));
  refuseForeignForm(config.backupPrefix, 7, "the backup prefix");
  return config;
}

int logCountOf(const Config& config) {
  double value = std::floor(numericValue(config.logCountText));
  if (!(value >= 1)) return 1;
  if (value > INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}
