#include "run/run_history.h"

#include <utility>

#include "console/console_lines.h"
#include "days/day.h"
#include "errors/error.h"
#include "history/open_history.h"
#include "platform/database.h"
#include "records/file_names.h"

RunHistory::RunHistory(const Config& config, Platform& platform)
    : path_(historyFilePath(config)), behindPath_(path_ + ".behind"), platform_(platform) {
  started_ = now();
  lookup_.runDate = dayOfDateText(platform_.clock.dateText()).value_or(Day{});
  // A history missing is filled from every log's first byte; one that a run
  // could not keep is caught up from its own positions, new bytes or not.
  markedBehind_ = platform_.files.entryExists(behindPath_);
  missing_ = !platform_.files.entryExists(path_);
  lookup_.everyLog = missing_ || markedBehind_;
  lookup_.addDaysSoFar = [this](int node, const DaysCounted& days) { addDaysSoFar(node, days); };
  lookup_.dropDaysSoFar = [this] { dropDaysSoFar(); };
  lookup_.markOf = [this](int node) -> std::optional<LogMark> {
    asked_.at(static_cast<std::size_t>(node)) = true;
    // A history found damaged on the way is begun anew: asked again, it
    // has read nothing of the log.
    for (int attempt = 0; attempt < 2; ++attempt) {
      HistoryStore* store = opened();
      if (store == nullptr) return std::nullopt;
      try {
        return store->logMark(node).value_or(LogMark{});
      } catch (const DatabaseError& error) {
        failed(error);
        asked_.at(static_cast<std::size_t>(node)) = true;
      }
    }
    return std::nullopt;
  };
}

std::string historyMoment(const std::string& dateText, const std::string& timeText) {
  const std::optional<Day> day = dayOfDateText(dateText);
  return (day ? isoText(*day) : std::string("0000-00-00")) + " " + timeText;
}

std::string RunHistory::now() {
  const std::string today = platform_.clock.dateText();
  return historyMoment(today, platform_.clock.timeText());
}

void RunHistory::closeUncommitted() {
  inPart_ = false;
  if (!store_) return;
  try {
    store_->rollback();
  } catch (const DatabaseError&) {
    // Closing the connection rolls back what is not committed either way.
  }
  store_.reset();
}

void RunHistory::fail(const std::string& reason) {
  ++changes_;
  closeUncommitted();
  failed_ = true;
  begun_ = false;
  beginStatusLine(platform_.console);
  printText(platform_.console, "*** History not kept: ");
  printText(platform_.console, reason);
  endLine(platform_.console);
  markBehind();
}

void RunHistory::failed(const DatabaseError& error) {
  if (error.kind != DatabaseError::Kind::kNotValid || begunAnewOnce_) return fail(error.reason);
  // Damage met half way: what this run gave the history goes with it, and
  // the new one is filled from every log's first byte, by this run or, if it
  // is cut off first, the next.
  begunAnewOnce_ = true;
  ++changes_;
  closeUncommitted();
  begun_ = false;
  markBehind();
  std::string kept;
  try {
    kept = keepInvalidHistory(path_, platform_.files, now());
  } catch (const DatabaseError& keeping) {
    return fail(keeping.reason);
  }
  beganAnew(kept);
  asked_.assign(asked_.size(), false);
  reads_.clear();
  stateRestarted_ = false;
}

void RunHistory::beganAnew(const std::string& kept) {
  ++changes_;
  beginStatusLine(platform_.console);
  printText(platform_.console, "*** TALLIX.DB was not valid; kept as ");
  printText(platform_.console, kept);
  endLine(platform_.console);
  // A history begun anew is filled from every log's first byte.
  begunAnewMidRun_ = !lookup_.everyLog || begunAnewOnce_;
  lookup_.everyLog = true;
}

void RunHistory::markBehind() {
  if (markedBehind_) return;
  try {
    platform_.files.createNew(behindPath_, "");
    markedBehind_ = true;
  } catch (const Error&) {
    // Where not even the mark can be made, the history catches up at the
    // next run that reads new lines.
  }
}

void RunHistory::clearBehind() {
  if (!markedBehind_) return;
  try {
    platform_.files.remove(behindPath_);
    markedBehind_ = false;
  } catch (const Error&) {
    // Kept, the mark costs the next run no more than a look at every log.
  }
}

HistoryStore* RunHistory::opened() {
  if (failed_) return nullptr;
  if (store_ && begun_) return &*store_;
  try {
    if (store_) {
      store_->begin();
      begun_ = true;
      return &*store_;
    }
    ++changes_;
    OpenedHistory history = openHistory(path_, platform_.files, now());
    if (history.keptInvalidAs) beganAnew(*history.keptInvalidAs);
    store_.emplace(std::move(history.store));
    // A run writes a few pages a day and node: a small cache keeps the
    // run's memory what it was without the history.
    store_->database().exec("PRAGMA cache_size = -256");
    store_->begin();
    begun_ = true;
  } catch (const DatabaseError& error) {
    failed(error);
    // Begun anew, the history is opened again.
    return failed_ ? nullptr : opened();
  }
  return &*store_;
}

void RunHistory::commit() {
  store_->commit();
  begun_ = false;
}

std::optional<LogMark> RunHistory::peekMark(int node) {
  if (failed_ || !store_ || !begun_) return std::nullopt;
  try {
    return store_->logMark(node).value_or(LogMark{});
  } catch (const DatabaseError&) {
    return std::nullopt;
  }
}

void RunHistory::noteAsked(int node) { asked_.at(static_cast<std::size_t>(node)) = true; }

const HistoryLookup* RunHistory::lookup() { return failed_ ? nullptr : &lookup_; }

void RunHistory::stateFileLoaded(const StagedStateFile& staged) {
  for (int node = 1; node <= kMaxNodes; ++node) {
    lookup_.stateRecords.at(static_cast<std::size_t>(node)) = nodeRecordDigest(staged, node);
  }
}

void RunHistory::addDaysSoFar(int node, const DaysCounted& days) {
  if (failed_ || !store_ || !begun_) return;
  try {
    if (!inPart_) store_->beginPart();
    inPart_ = true;
    store_->addToDays(node, days);
  } catch (const DatabaseError& error) {
    inPart_ = false;
    failed(error);
  }
}

void RunHistory::dropDaysSoFar() {
  if (!inPart_) return;
  inPart_ = false;
  if (failed_ || !store_ || !begun_) return;
  try {
    store_->dropPart();
  } catch (const DatabaseError& error) {
    failed(error);
  }
}

void RunHistory::store(int node, const HistoryGain& gain) {
  if (failed_ || !store_ || !begun_) return;
  try {
    store_->addToDays(node, gain.days);
    if (std::exchange(inPart_, false)) store_->keepPart();
    store_->setLogMark(node, gain.mark);
    if (gain.mark.stateRecordBefore) stateRestarted_ = true;
    if (gain.replaced) {
      store_->addEvent({.kind = EventKind::kReplacedLog, .started = now(), .node = node});
    }
    reads_.push_back({node, gain.bytesRead, gain.linesRead});
  } catch (const DatabaseError& error) {
    failed(error);
  }
}

void RunHistory::commitRun(const std::string& mode, bool everyNode, const std::string& reported) {
  // A history marked behind is opened even when no log was there to ask
  // about: what a cut-off commit left is rolled back, for readers too.
  if (markedBehind_ && !store_) opened();
  // A run that read nothing for the history leaves it unopened.
  if (failed_ || !store_) return;
  // The mark is on the disk before the history's word that TALLIX.DAT reads
  // a log from its start, and goes only once TALLIX.DAT has done so.
  if (stateRestarted_) markBehind();
  try {
    store_->addEvent({.kind = EventKind::kRun,
                      .started = started_,
                      .ended = now(),
                      .detail = mode,
                      .reads = reads_,
                      .reported = reported});
    commit();
  } catch (const DatabaseError& error) {
    return failed(error);
  }
  // Every log was asked about: the history has caught up. Where only some
  // were, the mark stays, or is made, for the rest: a later run that covers
  // every node asks about them all again, and its marks say where each stands.
  behindAfterRun_ = lookup_.everyLog && !everyNode;
  if (!stateRestarted_ && lookup_.everyLog) settleBehind();
}

void RunHistory::settleBehind() {
  if (behindAfterRun_) {
    markBehind();
  } else {
    clearBehind();
  }
}

void RunHistory::stateFileReplaced() {
  if (stateRestarted_ && !failed_) settleBehind();
}

void RunHistory::commitBeforeTheLogs() {
  if (failed_ || !store_ || !begun_) return;
  try {
    commit();
  } catch (const DatabaseError& error) {
    failed(error);
  }
}

void RunHistory::commitReset(const std::string& detail, const std::string& begun,
                             const std::vector<int>& restarted) {
  // No history yet: the first run that scans fills it from the logs there.
  if (!store_ && missing_) return;
  HistoryStore* store = opened();
  if (store == nullptr) return;
  const std::string started = begun.empty() ? started_ : begun;
  try {
    for (int node : restarted) store->setLogMark(node, LogMark{});
    // A reset a later run finishes is known by when it began.
    if (begun.empty() || !store->hasEvent(EventKind::kReset, started, detail)) {
      store->addEvent(
          {.kind = EventKind::kReset, .started = started, .detail = detail, .reads = reads_});
    }
    commit();
  } catch (const DatabaseError& error) {
    return failed(error);
  }
  // The logs taken away were caught up before they went, where they could
  // be, and their successors are read from their first byte: nothing is left
  // behind. Logs left where they are keep their marks, which stay as good as
  // they were: the next scan, reading them again from their first byte for
  // TALLIX.DAT, catches the history up from the marks on the way.
  if (!restarted.empty()) clearBehind();
}

std::vector<int> RunHistory::nodesToCatchUp(int first, int last) const {
  std::vector<int> nodes;
  if (!begunAnewMidRun_ || failed_) return nodes;
  for (int node = first; node <= last; ++node) {
    if (!asked_.at(static_cast<std::size_t>(node))) nodes.push_back(node);
  }
  return nodes;
}
