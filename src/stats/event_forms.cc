/*
 * Writes the history's events as a table, as JSON or as CSV. Each form writes its head in its
 * constructor, one piece of text per `add`, and its closing text, if it has one, in `finish`,
 * which also flushes the output. The table alone needs a pass beforehand: `EventTableWidths` must
 * see the same events to measure the columns. A form keeps no events, only whether one has come
 * where its ending depends on that.
 */
#include "stats/event_forms.h"

#include <nlohmann/json.hpp>

#include "days/day_counts.h"
#include "stats/csv_field.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kJsonVersion = 1;

// Sums what a run read over its nodes, for the forms with one row per event. The total's own
// `node` is not set and means nothing.
NodeRead totalRead(const HistoryEvent& event) {
  NodeRead total;
  for (const NodeRead& read : event.reads) {
    total.bytesRead = saturatingSum(total.bytesRead, read.bytesRead);
    total.linesRead = saturatingSum(total.linesRead, read.linesRead);
  }
  return total;
}

std::string nodeText(const HistoryEvent& event) {
  return event.node ? std::to_string(*event.node) : "";
}

GridRow tableHeader() {
  return {"Started", "Ended", "Event", "Node", "Bytes read", "Lines read", "Detail"};
}

GridRow tableRow(const HistoryEvent& event) {
  const NodeRead read = totalRead(event);
  // Other kinds of event get blank cells rather than 0, so that a run that read nothing can be
  // told from an event that reads nothing by nature.
  const bool run = event.kind == EventKind::kRun;
  return {printable(event.started),
          printable(event.ended),
          eventKindName(event.kind),
          nodeText(event),
          run ? std::to_string(read.bytesRead) : "",
          run ? std::to_string(read.linesRead) : "",
          printable(event.detail)};
}

class TableForm : public EventForm {
 public:
  // Writes the title and the column names at once, before any event is added. With all filters
  // set, the title reads like "Events of node 2, from 2026-12-01, to 2026-12-23".
  TableForm(const HistoryFilter& filter, GridWidths widths, TextOutput& output)
      : widths_(std::move(widths)), output_(output) {
    std::string title = "Events";
    title += filter.node ? " of node " + std::to_string(*filter.node) : "";
    if (filter.begin) title += ", from " + isoText(*filter.begin);
    if (filter.end) title += ", to " + isoText(*filter.end);
    std::string head = title + '\n';
    appendGridLine(head, tableHeader(), widths_);
    output_.write(head);
  }

  void add(const HistoryEvent& event) override {
    std::string line;
    appendGridLine(line, tableRow(event), widths_);
    output_.write(line);
    empty_ = false;
  }

  void finish() override {
    if (empty_) output_.write("No events in the history here.\n");
    output_.flush();
  }

 private:
  GridWidths widths_;
  // Held by reference, here and in the other forms: the output must outlive the form.
  TextOutput& output_;
  bool empty_ = true;
};

/// The JSON form laid out as one document dumped with an indent of 2, but
/// written an event at a time: the head, each event indented to its place
/// in the array, the tail.
class JsonForm : public EventForm {
 public:
  JsonForm(const HistoryFilter& filter, TextOutput& output) : output_(output) {
    // The filter is repeated in the head, with null for each part that was not given. The ordered
    // JSON type keeps the members in the order written here.
    const Json head = {
        {"json_version", kJsonVersion},
        {"node", filter.node ? Json(*filter.node) : Json(nullptr)},
        {"begin", filter.begin ? Json(isoText(*filter.begin)) : Json(nullptr)},
        {"end", filter.end ? Json(isoText(*filter.end)) : Json(nullptr)},
    };
    std::string text = dumped(head);
    text.resize(text.size() - 2);  // the object's "\n}": the events follow
    output_.write(text + ",\n  \"events\": [");
  }

  void add(const HistoryEvent& event) override {
    Json reads = Json::array();
    // Reads stay separate per node here, while the table and the CSV show only their sum.
    for (const NodeRead& read : event.reads) {
      reads.push_back(
          {{"node", read.node}, {"bytes_read", read.bytesRead}, {"lines_read", read.linesRead}});
    }
    const Json json = {
        {"kind", eventKindName(event.kind)},
        {"started", event.started},
        {"ended", event.ended.empty() ? Json(nullptr) : Json(event.ended)},
        {"node", event.node ? Json(*event.node) : Json(nullptr)},
        {"detail", event.detail},
        {"logs", reads},
    };
    // A dumped string holds no line end of its own: each one is the layout's.
    std::string text = empty_ ? "\n    " : ",\n    ";
    // An event sits two levels deep, in the array inside the document, so each line after its
    // first is moved in by 4 spaces. The first line gets its indent from the prefix above.
    for (char c : dumped(json)) {
      text += c;
      if (c == '\n') text += "    ";
    }
    output_.write(text);
    empty_ = false;
  }

  void finish() override {
    // With no events the bracket closes right after it was opened, giving `[]`, which is how the
    // library prints an empty array.
    output_.write(empty_ ? "]\n}\n" : "\n  ]\n}\n");
    output_.flush();
  }

 private:
  static std::string dumped(const Json& json) {
    // A text from the history may hold bytes that are not UTF-8. The `replace` handler puts U+FFFD
    // in their place, where the default one would throw in the middle of a document already partly
    // written.
    return json.dump(2, ' ', false, Json::error_handler_t::replace);
  }

  TextOutput& output_;
  bool empty_ = true;
};

class CsvForm : public EventForm {
 public:
  explicit CsvForm(TextOutput& output) : output_(output) {
    output_.write("kind,started,ended,node,bytes_read,lines_read,detail\n");
  }

  void add(const HistoryEvent& event) override {
    const NodeRead read = totalRead(event);
    const bool run = event.kind == EventKind::kRun;
    // Texts pass through `csvText`; the numbers are written bare, so a negative one would not get
    // the "'" put before a text that begins with "-".
    output_.write(csvText(eventKindName(event.kind)) + ',' + csvText(event.started) + ',' +
                  csvText(event.ended) + ',' + nodeText(event) + ',' +
                  (run ? std::to_string(read.bytesRead) : "") + ',' +
                  (run ? std::to_string(read.linesRead) : "") + ',' + csvText(event.detail) + '\n');
  }

  void finish() override { output_.flush(); }

 private:
  TextOutput& output_;
};

}  // namespace

// Starts from the column names, so a column is at least as wide as its title even with no events.
EventTableWidths::EventTableWidths() { widenGrid(widths_, tableHeader()); }

// Measures the same `tableRow` cells that `TableForm::add` writes. A change to the cells in one
// place only would break the alignment.
void EventTableWidths::add(const HistoryEvent& event) { widenGrid(widths_, tableRow(event)); }

std::unique_ptr<EventForm> eventTableForm(const HistoryFilter& filter, GridWidths widths,
                                          TextOutput& output) {
  return std::make_unique<TableForm>(filter, std::move(widths), output);
}

std::unique_ptr<EventForm> eventJsonForm(const HistoryFilter& filter, TextOutput& output) {
  return std::make_unique<JsonForm>(filter, output);
}

std::unique_ptr<EventForm> eventCsvForm(TextOutput& output) {
  return std::make_unique<CsvForm>(output);
}
