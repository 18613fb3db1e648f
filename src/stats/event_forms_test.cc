/*
 * Runs the three event forms over sample events and compares the whole text with what is expected.
 * The helper `written` collects what a `TextOutput` hands to its sink, measuring the widths first
 * for the table as a real caller must. The last test skips the helper and looks at the flow
 * instead: how much is buffered after each event, and how much has been handed on before `finish`.
 */
#include "stats/event_forms.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// Two nodes' reads, so that the summed forms show 1200 + 800 = 2000 bytes and 30 + 20 = 50 lines,
// while the JSON lists both.
const HistoryEvent kRun{EventKind::kRun,
                        "2026-12-22 08:00:00",
                        "2026-12-22 08:00:01",
                        "scan",
                        {},
                        {{1, 1200, 30}, {2, 800, 20}}};
// Has a node but no end, no detail and no reads, which exercises the blank cells and the null
// `ended`.
const HistoryEvent kReplaced{EventKind::kReplacedLog, "2026-12-22 08:00:01", "", "", 2, {}};
// The detail combines a formula's "=", quotes, a comma, a terminal's escape sequence and a bell,
// so one event needs each of the steps of `csvText`.
const HistoryEvent kHostile{
    EventKind::kBegunAnew, "2026-12-23 07:00:00", "", "=HYPERLINK(\"x\")\x1b[2J,\x07", {}, {}};

/// A form's whole text, and the pieces it reached the sink in.
struct Written {
  std::string text;
  std::vector<std::size_t> pieces;
};

enum class FormKind { kTable, kJson, kCsv };

Written written(FormKind kind, const HistoryFilter& filter,
                const std::vector<HistoryEvent>& events) {
  Written out;
  TextOutput output([&](std::string_view bytes) {
    out.text += bytes;
    out.pieces.push_back(bytes.size());
  });
  std::unique_ptr<EventForm> form;
  if (kind == FormKind::kTable) {
    // Every event is measured before the form exists, because the form writes its header line as
    // soon as it is made.
    EventTableWidths widths;
    for (const HistoryEvent& event : events) widths.add(event);
    form = eventTableForm(filter, widths.widths(), output);
  } else {
    form = kind == FormKind::kJson ? eventJsonForm(filter, output) : eventCsvForm(output);
  }
  for (const HistoryEvent& event : events) form->add(event);
  // Needed before `out` is returned: text still buffered in the output reaches the sink only when
  // `finish` flushes it.
  form->finish();
  return out;
}

// The replaced log has no end, so its second column is blank, and its line stops at the node with
// no trailing blanks for the empty cells after it.
TEST(EventForms, TheTableAlignsEachColumnToItsWidestCell) {
  HistoryFilter filter;
  filter.node = 2;
  EXPECT_EQ(written(FormKind::kTable, filter, {kRun, kReplaced}).text,
            "Events of node 2\n"
            "            Started               Ended        Event Node Bytes read Lines read "
            "Detail\n"
            "2026-12-22 08:00:00 2026-12-22 08:00:01          run            2000         50   "
            "scan\n"
            "2026-12-22 08:00:01                     replaced log    2\n");
  // With no events the widths are those of the titles, so the header's columns stand one space
  // apart.
  EXPECT_EQ(written(FormKind::kTable, {}, {}).text,
            "Events\nStarted Ended Event Node Bytes read Lines read Detail\n"
            "No events in the history here.\n");
}

// The events are written one by one, not gathered into one document: the
// text must still be the document that nlohmann would lay out whole.
TEST(EventForms, TheJsonIsTheWholeDocumentsLayout) {
  HistoryFilter filter;
  filter.begin = *dayOfIsoText("2026-12-01");
  // The empty list checks the `[]` ending, and the three events check the commas between them and
  // the indent of nested lines.
  for (const std::vector<HistoryEvent>& events :
       {std::vector<HistoryEvent>{}, std::vector<HistoryEvent>{kRun, kReplaced, kHostile}}) {
    Json list = Json::array();
    for (const HistoryEvent& event : events) {
      Json reads = Json::array();
      for (const NodeRead& read : event.reads) {
        reads.push_back(
            {{"node", read.node}, {"bytes_read", read.bytesRead}, {"lines_read", read.linesRead}});
      }
      list.push_back({{"kind", eventKindName(event.kind)},
                      {"started", event.started},
                      {"ended", event.ended.empty() ? Json(nullptr) : Json(event.ended)},
                      {"node", event.node ? Json(*event.node) : Json(nullptr)},
                      {"detail", event.detail},
                      {"logs", reads}});
    }
    // Built in the order the form writes its members. The ordered JSON type keeps that order, so
    // the comparison is one of exact text, not just of equal content.
    const Json whole = {{"json_version", 1},
                        {"node", nullptr},
                        {"begin", "2026-12-01"},
                        {"end", nullptr},
                        {"events", list}};
    EXPECT_EQ(written(FormKind::kJson, filter, events).text, whole.dump(2) + "\n");
  }
}

// The hostile detail gains a leading "'", its control bytes become "?", and its comma and quotes
// cause the field to be quoted with the inner quotes doubled. The blank reads of the other two
// events show as empty fields, not as 0.
TEST(EventForms, CsvFieldsAreQuotedAndHarmless) {
  EXPECT_EQ(written(FormKind::kCsv, {}, {kRun, kReplaced, kHostile}).text,
            "kind,started,ended,node,bytes_read,lines_read,detail\n"
            "run,2026-12-22 08:00:00,2026-12-22 08:00:01,,2000,50,scan\n"
            "replaced log,2026-12-22 08:00:01,,2,,,\n"
            "begun anew,2026-12-23 07:00:00,,,,,\"'=HYPERLINK(\"\"x\"\")?[2J,?\"\n");
}

// A form of many events reaches the sink while it is written, a piece at a
// time, never holding more than about one piece: its memory does not grow
// with the number of events.
TEST(EventForms, EachFormHandsItsTextOnWhileItIsWritten) {
  for (FormKind kind : {FormKind::kTable, FormKind::kJson, FormKind::kCsv}) {
    SCOPED_TRACE(static_cast<int>(kind));
    std::size_t handedOn = 0;
    std::size_t mostBuffered = 0;
    TextOutput output([&](std::string_view bytes) { handedOn += bytes.size(); });
    // The table gets no measured widths, as this test looks at the flow of bytes and not at the
    // alignment.
    std::unique_ptr<EventForm> form = kind == FormKind::kJson  ? eventJsonForm({}, output)
                                      : kind == FormKind::kCsv ? eventCsvForm(output)
                                                               : eventTableForm({}, {}, output);
    constexpr int kEvents = 20000;
    for (int i = 0; i < kEvents; ++i) {
      form->add(kRun);
      // Sampled after each event, so it is the most left waiting between two calls of `add`.
      mostBuffered = std::max(mostBuffered, output.buffered());
    }
    const std::size_t beforeTheEnd = handedOn;
    form->finish();
    // More than half of the text must have arrived before `finish`; a form that gathered
    // everything and wrote it at the end would fail here.
    EXPECT_GT(beforeTheEnd, handedOn / 2);
    EXPECT_LT(mostBuffered, TextOutput::kPieceSize);
    EXPECT_EQ(output.buffered(), 0u);
    // Guards against passing with little or no output. A CSV line of `kRun` is 58 bytes, so 50 for
    // each of the 20000 events is a bound that each form should exceed.
    EXPECT_GT(handedOn, kEvents * 50u);
  }
}

}  // namespace
