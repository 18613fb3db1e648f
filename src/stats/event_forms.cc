#include "stats/event_forms.h"

#include <nlohmann/json.hpp>

#include "stats/text_grid.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kJsonVersion = 1;

NodeRead totalRead(const HistoryEvent& event) {
  NodeRead total;
  for (const NodeRead& read : event.reads) {
    total.bytesRead += read.bytesRead;
    total.linesRead += read.linesRead;
  }
  return total;
}

std::string nodeText(const HistoryEvent& event) {
  return event.node ? std::to_string(*event.node) : "";
}

/// A CSV field: quoted, with its quotes doubled, when it holds a comma, a
/// quote or a line end (a kept file's name may).
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string eventTable(const HistoryFilter& filter, const std::vector<HistoryEvent>& events) {
  std::vector<GridRow> grid = {
      {"Started", "Ended", "Event", "Node", "Bytes read", "Lines read", "Detail"}};
  for (const HistoryEvent& event : events) {
    const NodeRead read = totalRead(event);
    const bool run = event.kind == EventKind::kRun;
    grid.push_back({printable(event.started), printable(event.ended), eventKindName(event.kind),
                    nodeText(event), run ? std::to_string(read.bytesRead) : "",
                    run ? std::to_string(read.linesRead) : "", printable(event.detail)});
  }
  std::string title = "Events";
  title += filter.node ? " of node " + std::to_string(*filter.node) : "";
  if (filter.begin) title += ", from " + isoText(*filter.begin);
  if (filter.end) title += ", to " + isoText(*filter.end);
  std::string out;
  appendGrid(out, title, grid);
  if (events.empty()) out += "No events in the history here.\n";
  return out.substr(1);
}

std::string eventJson(const HistoryFilter& filter, const std::vector<HistoryEvent>& events) {
  Json list = Json::array();
  for (const HistoryEvent& event : events) {
    Json reads = Json::array();
    for (const NodeRead& read : event.reads) {
      reads.push_back(
          {{"node", read.node}, {"bytes_read", read.bytesRead}, {"lines_read", read.linesRead}});
    }
    list.push_back({
        {"kind", eventKindName(event.kind)},
        {"started", event.started},
        {"ended", event.ended.empty() ? Json(nullptr) : Json(event.ended)},
        {"node", event.node ? Json(*event.node) : Json(nullptr)},
        {"detail", event.detail},
        {"logs", reads},
    });
  }
  Json document = {
      {"json_version", kJsonVersion},
      {"node", filter.node ? Json(*filter.node) : Json(nullptr)},
      {"begin", filter.begin ? Json(isoText(*filter.begin)) : Json(nullptr)},
      {"end", filter.end ? Json(isoText(*filter.end)) : Json(nullptr)},
      {"events", list},
  };
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string eventCsv(const std::vector<HistoryEvent>& events) {
  std::string out = "kind,started,ended,node,bytes_read,lines_read,detail\n";
  for (const HistoryEvent& event : events) {
    const NodeRead read = totalRead(event);
    const bool run = event.kind == EventKind::kRun;
    out += eventKindName(event.kind) + ',' + csvField(event.started) + ',' + csvField(event.ended) +
           ',' + nodeText(event) + ',' + (run ? std::to_string(read.bytesRead) : "") + ',' +
           (run ? std::to_string(read.linesRead) : "") + ',' + csvField(event.detail) + '\n';
  }
  return out;
}
