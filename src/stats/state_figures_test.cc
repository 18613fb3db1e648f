/*
 * Builds state files in memory with the record encoders and checks the figures read back from
 * them. The cases cover the sums over nodes, a node count that differs from the records held, a
 * header without a start date, and bytes that must be refused. Each node's counts follow from its
 * number, so the expected sums can be worked out by hand.
 */
#include "stats/state_figures.h"

#include <gtest/gtest.h>

#include "stats/stats_error.h"

namespace {

// The parameters begin with the start, but the record's members put the last run before it, so the
// two pairs change places below.
HeaderRecord header(std::string startDate, std::string startTime, std::string lastRunDate,
                    std::string lastRunTime) {
  return {"marker",
          std::move(lastRunDate),
          std::move(lastRunTime),
          std::move(startDate),
          std::move(startTime),
          {}};
}

void append(std::string& file, const RecordBytes& record) {
  file.append(reinterpret_cast<const char*>(record.data()), record.size());
}

/// A state file of a header and one record per node; node n counts n calls
/// at speed class 2 and n at hour 13, and every record carries counters, so
/// that only node 1's may count.
std::string stateFile(int nodes, const HeaderRecord& head) {
  // For 3 nodes the file is 4 records long, 528 bytes.
  std::string file;
  append(file, encodeHeader(head));
  for (int node = 1; node <= nodes; ++node) {
    NodeRecord record;
    record.logLength = 100 * node;
    record.readPosition = 100 * node + 1;
    // Index 1 is the second speed class, as the array counts from 0.
    record.speed[1] = static_cast<std::int16_t>(node);
    record.hour[13] = static_cast<std::int16_t>(node);
    // The minutes differ from node to node, so adding up all nodes would show. Even for 300 nodes,
    // 60 * 300 = 18000 fits in 16 bits.
    record.common = {
        "Mon, 12-21-26", "Tue, 12-22-26", 1, 2, 3, 4, 5, static_cast<std::int16_t>(60 * node)};
    append(file, encodeNode(record));
  }
  return file;
}

// Exactly one day apart, which makes 1440 elapsed minutes.
const HeaderRecord kOneDay = header("12-21-2026", "00:00:00", "12-22-2026", "00:00:00");

TEST(StateFigures, TotalsAreTheNodesAddedUpAndNodeOnesCommonTotals) {
  StateFigures figures = stateFigures(stateFile(3, kOneDay), std::nullopt);
  // Stops the test before nodes[2] is read from a shorter list.
  ASSERT_EQ(figures.nodes.size(), 3u);
  EXPECT_EQ(figures.nodes[2].node, 3);
  EXPECT_EQ(figures.nodes[2].record.readPosition, 301);
  // 1 + 2 + 3 calls from the three nodes.
  EXPECT_EQ(figures.totals.speed[1], 6);
  EXPECT_EQ(figures.totals.hour[13], 6);
  EXPECT_EQ(figures.totalCalls, 6);
  EXPECT_EQ(figures.totals.messages, 5);
  EXPECT_EQ(figures.totals.minutesLogged, 60);  // node 1's, not the others'
  EXPECT_EQ(figures.totals.fromDate, "Mon, 12-21-26");
  EXPECT_EQ(figures.elapsedMinutes, 1440);
  // About 4.17 percent: node 1's 60 minutes out of 1440.
  EXPECT_FLOAT_EQ(figures.usagePercentage, 60 * 100.0f / 1440);
  EXPECT_EQ(figures.startDate, "12-21-2026");
}

TEST(StateFigures, TheConfiguredNodesAreShownAsARunLoadsThem) {
  struct Case {
    int recordsHeld;
    std::optional<int> configured;
    std::size_t nodesShown;
    float calls;
  };
  // The calls are the sum of the node numbers that have a record: 1 + 2 = 3 in the first two
  // cases, and 1 to 255, or 32640, in the last.
  const Case cases[] = {
      {3, 2, 2, 3},                             // fewer configured: the others are left out
      {2, 4, 4, 3},                             // more configured: missing records read as zeros
      {300, std::nullopt, 255, 255 * 256 / 2},  // every record, but no node beyond 255
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recordsHeld);
    StateFigures figures = stateFigures(stateFile(c.recordsHeld, kOneDay), c.configured);
    EXPECT_EQ(figures.nodes.size(), c.nodesShown);
    EXPECT_EQ(figures.totalCalls, c.calls);
    EXPECT_EQ(figures.nodes.back().node, static_cast<int>(c.nodesShown));
  }
}

TEST(StateFigures, AStartWithoutAMonthCountsFromTheLastRun) {
  HeaderRecord noStart = header("", "", "12-22-2026", "10:00:00");
  // The empty start reads as month 0, so the last run stands in for it.
  StateFigures figures = stateFigures(stateFile(1, noStart), std::nullopt);
  EXPECT_EQ(figures.elapsedMinutes, 0);
  EXPECT_EQ(figures.usagePercentage, 60 * 100);  // an elapsed time of 0 counts as 1
}

TEST(StateFigures, BytesThatAreNotAStateFileAreRefused) {
  // A header and two nodes, 396 bytes, which the short and long cases cut or extend by one byte.
  const std::string valid = stateFile(2, kOneDay);
  struct Case {
    std::string name;
    std::string bytes;
  };
  // The 264 zero bytes are two whole records, so they pass both size checks and it is the header
  // that must be refused.
  const Case cases[] = {
      {"empty", ""},
      {"header only", valid.substr(0, 132)},
      {"a byte short", valid.substr(0, valid.size() - 1)},
      {"a byte over", valid + '\0'},
      {"foreign header", stateFile(2, header("12-21-2026", "00:00:00", "12/22/2026", "00:00"))},
      {"zero header", std::string(264, '\0')},
      {"undated header", stateFile(2, header("12-21-2026", "00:00:00", "xx-yy", "00:00:00"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(stateFigures(c.bytes, std::nullopt), StatsError);
  }
}

}  // namespace
