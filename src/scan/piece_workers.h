#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "scan/piece_scan.h"

/// Threads that count pieces of logs (`scanPiece`), each piece as soon as a
/// thread is free, in the order they were given. Going, they finish the
/// pieces they are counting and drop the others. The threads start with the
/// first piece.
class PieceWorkers {
 public:
  explicit PieceWorkers(int threads);
  ~PieceWorkers();
  PieceWorkers(const PieceWorkers&) = delete;
  PieceWorkers& operator=(const PieceWorkers&) = delete;

  /// Counts the piece from `begin` to `end` of `log`, which stays open until
  /// its result is taken (or the workers are gone).
  std::future<PieceScan> count(InputFile& log, std::int64_t begin, std::int64_t end,
                               const PieceSetup& setup);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable given_;
  std::deque<std::packaged_task<PieceScan()>> pieces_;
  bool going_ = false;
  int threadsWanted_;
  std::vector<std::thread> threads_;
};
