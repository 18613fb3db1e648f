// tallix-stats' forms of a state file over arbitrary bytes: either the bytes are
// refused as no state file, with a message, or the figures hold every node
// asked for, in order, and each of its forms is written whole (the JSON form
// reads back as JSON with every node, the CSV form has a row per node).

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz_support.h"
#include "state/record_codec.h"
#include "stats/state_csv_form.h"
#include "stats/state_figures.h"
#include "stats/state_json_form.h"
#include "stats/state_table_form.h"
#include "stats/stats_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // 0: as many nodes as the file holds; else the configuration's log count.
  const std::uint8_t count = input.ConsumeIntegral<std::uint8_t>();
  const bool wholeRecords = input.ConsumeBool();
  std::string bytes = input.ConsumeRemainingBytesAsString();
  // Most arbitrary lengths are refused at once; whole records reach the rest.
  if (wholeRecords)
    bytes.resize(std::max<std::size_t>(2, bytes.size() / kRecordLength) * kRecordLength);
  const std::optional<int> nodeCount = count == 0 ? std::nullopt : std::optional<int>(count);

  StateFigures figures;
  try {
    figures = stateFigures(bytes, nodeCount);
  } catch (const StatsError& error) {
    require(!error.message.empty(), "a refused file is refused with a message");
    return 0;
  }
  const std::size_t nodes = nodeCount
                                ? static_cast<std::size_t>(*nodeCount)
                                : std::min<std::size_t>(bytes.size() / kRecordLength - 1, 255);
  require(figures.nodes.size() == nodes, "the figures hold every node asked for");
  for (std::size_t i = 0; i < figures.nodes.size(); ++i) {
    require(figures.nodes[i].node == static_cast<int>(i) + 1, "the nodes stand in order");
  }

  require(!stateTable(figures).empty(), "the table is written");
  const std::string json = stateJson(figures);
  require(!json.empty() && json.back() == '\n', "the JSON document ends with a line end");
  const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
  require(!document.is_discarded(), "the JSON form reads back as JSON");
  require(document.contains("nodes") && document["nodes"].size() == nodes,
          "the JSON form holds every node");
  const std::string csv = stateCsv(figures);
  require(static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')) == nodes + 2,
          "the CSV form has a header row, a row per node and the totals row");
  return 0;
}
