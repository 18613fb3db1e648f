/*
 * Reads the configuration file line by line into a Config, then derives the node count and the
 * option flags from it on request. The step in the shared RunState is set before opening, before
 * each line and before closing, so a throw leaves the number of the operation that failed.
 */
#include "config/config.h"

#include <climits>
#include <cmath>

#include "config/line_reader.h"
#include "config/numeric_value.h"
#include "platform/files.h"
#include "run/records.h"

namespace {

constexpr int kOpenStep = 10;
constexpr int kCloseStep = 18;

std::string withoutTrailingBlanks(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

}  // namespace

Config readConfig(RunState& state) {
  state.step = kOpenStep;
  InputFile file(kConfigFileName);
  LineReader lines(file, 0, LineReader::LastLine::kDelivered);
  auto line = [&](int number) {
    state.step = kOpenStep + number;
    return lines.readLine();
  };
  Config config;
  config.bbsName = withoutTrailingBlanks(line(1));
  line(2);
  config.dataDir = withoutTrailingBlanks(line(3));
  config.displayFileName = std::string(line(4));
  config.logCountText = std::string(line(5));
  config.options = std::string(line(6));
  config.backupPrefix = withoutTrailingBlanks(line(7));
  state.step = kCloseStep;
  file.close();
  return config;
}

int logCountOf(const Config& config) {
  double value = std::floor(numericValue(config.logCountText));
  // Written as a negation so that NaN gives 1 too. The INT_MAX test has to precede the cast, which
  // is undefined for a value outside int's range.
  if (!(value >= 1)) return 1;
  if (value > INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}

bool hasOption(const Config& config, char c) {
  return config.options.find(c) != std::string::npos;
}
