#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "days/day.h"
#include "days/day_counts.h"
#include "days/log_mark.h"
#include "platform/database.h"
#include "platform/files.h"

/// TALLIX.DB: the history of every node's log by day, the history's own read
/// position in each log, and the events that shaped it. It survives every
/// reset of TALLIX.DAT; each log byte counts once in it.

/// What one run read from one node's log.
struct NodeRead {
  int node = 0;
  std::int64_t bytesRead = 0;
  std::int64_t linesRead = 0;

  bool operator==(const NodeRead&) const = default;
};

enum class EventKind { kRun, kReset, kReplacedLog, kBegunAnew };

/// Something that happened to the statistics. Moments are "yyyy-mm-dd hh:mm:ss".
struct HistoryEvent {
  EventKind kind = EventKind::kRun;
  std::string started = {};
  /// When a run ended; empty for the other kinds.
  std::string ended = {};
  /// A run's mode ("scan"), a reset's switch ("/RE", "/RB", "/RD") or
  /// "invalid TALLIX.DAT", the name an invalid history was kept as.
  std::string detail = {};
  /// The node of a replaced log.
  std::optional<int> node = {};
  /// What a run read, node by node.
  std::vector<NodeRead> reads = {};
  /// A run's error reports, their lines on standard error one after another,
  /// each ended by "\n"; empty for a run without one and the other kinds.
  std::string reported = {};

  bool operator==(const HistoryEvent&) const = default;
};

/// The event kind's name in the database ("run", "replaced log").
std::string eventKindName(EventKind kind);

/// How long a run waits for a reader that holds the database, and a reader
/// for a run that writes it.
inline constexpr int kHistoryBusyWaitMilliseconds = 10000;

/// An open TALLIX.DB of the current layout. Changes go between `begin` and
/// `commit`, which is synchronous: once it returns the history survives a
/// power loss. Destroyed uncommitted, nothing of the transaction is kept.
class HistoryStore {
 public:
  /// `committed` runs after each commit: what notes the history as this
  /// program left it.
  explicit HistoryStore(Database database, std::function<void()> committed = {});
  ~HistoryStore();
  HistoryStore(HistoryStore&&) noexcept;
  HistoryStore& operator=(HistoryStore&&) noexcept;

  void begin();
  void commit();
  /// Forgets everything since `begin`.
  void rollback();
  /// Begins a part of the transaction that may be dropped on its own (what a
  /// node's scan adds before it knows it will read its log to the end), kept
  /// with `keepPart` or forgotten with `dropPart`; one at a time.
  void beginPart();
  void keepPart();
  void dropPart();

  /// Adds `counts` to the node's day; counts of nothing add no row.
  void addToDay(int node, Day day, const DayCounts& counts);
  /// The same for each of `days`.
  void addToDays(int node, const DaysCounted& days);
  /// What the node's day holds (zeros for a day without a row).
  DayCounts day(int node, Day day);

  /// How far the history has read the node's log; nothing when it has read
  /// none of it yet.
  std::optional<LogMark> logMark(int node);
  void setLogMark(int node, const LogMark& mark);

  void addEvent(const HistoryEvent& event);
  /// Whether an event of `kind` that started at `started` with `detail` is
  /// recorded: a reset finished by a later run is recorded once.
  bool hasEvent(EventKind kind, const std::string& started, const std::string& detail);

  /// The database, with every day added so far in it.
  Database& database();

 private:
  /// Adds the board's days gathered since the last time to its table.
  void addBoardDays();

  std::unique_ptr<Database> database_;
  std::function<void()> committed_;
  bool inTransaction_ = false;
  /// The board's side of the days added, gathered: a run of 255 nodes adds
  /// each of the board's days once, not once a node; a few hundred at most,
  /// so that years of days take no more memory.
  DaysCounted boardDays_;
  bool inPart_ = false;
};

/// Adds `event` to the history in `database`, in the transaction it is in.
void addEventTo(Database& database, const HistoryEvent& event);
