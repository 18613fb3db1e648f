#include "config/config_file.h"

#include <climits>
#include <cmath>

#include "platform/files.h"
#include "records/records.h"
#include "text/line_reader.h"
#include "text/numeric_value.h"
#include "text/pieces.h"

namespace {

constexpr int kOpenStep = 10;
constexpr int kCloseStep = 18;


}  // namespace

Config readConfig(RunState& state, FileSystem& files) {
  state.step = kOpenStep;
  const std::unique_ptr<InputFile> file = files.openForReading(kConfigFileName);
  LineReader lines(*file, 0, LineReader::LastLine::kDelivered);
  auto line = [&](int number) {
    state.step = kOpenStep + number;
    return lines.readLine();
  };
  Config config;
  config.bbsName = std::string(withoutTrailingBlanks(line(1)));
  line(2);
  config.dataDir = std::string(withoutTrailingBlanks(line(3)));
  config.displayFileName = std::string(line(4));
  config.logCountText = std::string(line(5));
  config.options = std::string(line(6));
  config.backupPrefix = std::string(withoutTrailingBlanks(line(7)));
  state.step = kCloseStep;
  return config;
}

int logCountOf(const Config& config) {
  double value = std::floor(numericValue(config.logCountText));
  if (!(value >= 1)) return 1;
  if (value > INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}
