#pragma once

#include <optional>
#include <string>
#include <vector>

#include "config/config.h"
#include "history/history_store.h"
#include "platform/platform.h"
#include "scan/scan_node.h"
#include "state/state_file.h"

/// TALLIX.DB as one run keeps it: opened only when a log has something for
/// it, filled in one transaction, and committed before TALLIX.DAT is
/// replaced. Its failures cost only the history: they show a status line
/// and never reach the run's error handler, and what the run read stays for
/// a later run to catch up from the history's own positions.
/// A moment of the history ("yyyy-mm-dd hh:mm:ss") from a date text and a
/// time text of the clock; a date that is none reads as "0000-00-00".
std::string historyMoment(const std::string& dateText, const std::string& timeText);

class RunHistory {
 public:
  RunHistory(const Config& config, Platform& platform);

  /// What the scan asks the history; nothing once the history failed.
  const HistoryLookup* lookup();
  /// The mark `lookup()->markOf` gives, where giving it takes nothing but a
  /// read of the history as it is: nothing where the history is not open
  /// yet, or the read fails (asked in turn, the history does what it must).
  /// For a node's scan begun before its turn.
  std::optional<LogMark> peekMark(int node);
  /// Notes that node `node`'s log was asked about by a scan begun before its
  /// turn, with `peekMark`, now that its turn has come.
  void noteAsked(int node);
  /// How many times the history was opened, failed or begun anew: a scan
  /// begun before its turn with another count is to be begun again.
  int changes() const { return changes_; }
  /// Notes TALLIX.DAT's node records as the run found them.
  void stateFileLoaded(const StagedStateFile& staged);
  /// Adds days a node's scan counted before its end, so that a long log's
  /// days need not all be held: kept with what `store` keeps of the node,
  /// dropped by `dropDaysSoFar` (the log could not be read to its end).
  void addDaysSoFar(int node, const DaysCounted& days);
  void dropDaysSoFar();
  /// Keeps what a node's scan gained.
  void store(int node, const HistoryGain& gain);
  /// Records the run and commits everything, synchronously. `everyNode`:
  /// the run covered nodes 1 to the node count, so that a history to be
  /// caught up from every log was; a run of one node leaves the others to the
  /// next run that covers them. `reported`: the run's error reports.
  void commitRun(const std::string& mode, bool everyNode, const std::string& reported = "");
  /// TALLIX.DAT is in place after the history's commit. Where this run read
  /// a log from its start for TALLIX.DAT on the history's word, the history
  /// stayed marked behind until now, so that a run cut off in between has the
  /// next one ask the history about every log, and find its word again.
  void stateFileReplaced();
  /// Commits what the history read of the logs a reset is about to take,
  /// before the first of them goes.
  void commitBeforeTheLogs();
  /// Records a reset of TALLIX.DAT that began at `begun` ("yyyy-mm-dd
  /// hh:mm:ss"; the run's start when empty) and commits it; a reset with a
  /// `begun` is recorded once, whichever run finishes it. The logs of `restarted` were renamed
  /// or deleted, so the history reads their successors from their first byte.
  void commitReset(const std::string& detail, const std::string& begun,
                   const std::vector<int>& restarted);
  /// The nodes from `first` to `last` whose logs the history was not asked
  /// about before it had to be begun anew: they are read again for it alone.
  std::vector<int> nodesToCatchUp(int first, int last) const;

 private:
  HistoryStore* opened();
  void fail(const std::string& reason);
  /// Closes the store, with nothing of what it did not commit.
  void closeUncommitted();
  /// A failure of the history: damage has it kept aside and begun anew, once
  /// a run; anything else costs the history this run.
  void failed(const DatabaseError& error);
  /// Says that the history was kept as `kept` and begun anew.
  void beganAnew(const std::string& kept);
  void commit();
  std::string now();

  /// Marks the history as behind TALLIX.DAT, so that the next run asks it
  /// about every log even with nothing new; and clears the mark.
  void markBehind();
  void clearBehind();
  /// Leaves the mark as a committed run leaves it.
  void settleBehind();

  int changes_ = 0;
  /// Days of the node being scanned were added before its end.
  bool inPart_ = false;
  std::string path_;
  /// The mark of a history that a run could not keep: TALLIX.DB.behind.
  std::string behindPath_;
  bool markedBehind_ = false;
  /// There was no history when the run began.
  bool missing_ = false;
  Platform& platform_;
  std::string started_;
  std::optional<HistoryStore> store_;
  /// Whether the store's transaction is begun: after a commit, the next
  /// change begins another.
  bool begun_ = false;
  bool failed_ = false;
  HistoryLookup lookup_;
  std::vector<NodeRead> reads_;
  std::vector<bool> asked_ = std::vector<bool>(256, false);
  bool begunAnewMidRun_ = false;
  /// Damage met in the middle of this run had the history begun anew.
  bool begunAnewOnce_ = false;
  /// A log this run read from its start for TALLIX.DAT on the history's word.
  bool stateRestarted_ = false;
  /// Whether the mark stays once the run is committed.
  bool behindAfterRun_ = false;
};
