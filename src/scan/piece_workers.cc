/*
 * Queues pieces as packaged tasks for a pool of threads and hands each result back through a
 * future; the mutex guards the queue and the stop flag, not the counting.
 */
#include "scan/piece_workers.h"

#include <utility>

PieceWorkers::PieceWorkers(int threads) : threadsWanted_(threads) {}

PieceWorkers::~PieceWorkers() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock, or a worker between its test and its wait could miss the wake-up.
    going_ = true;
  }
  given_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::future<PieceScan> PieceWorkers::count(InputFile& log, std::int64_t begin, std::int64_t end,
                                           const PieceSetup& setup) {
  std::packaged_task<PieceScan()> piece(
      [&log, begin, end, setup] { return scanPiece(log, begin, end, setup); });
  std::future<PieceScan> result = piece.get_future();
  // A run with nothing new starts no thread.
  if (threads_.empty()) {
    for (int i = 0; i < threadsWanted_; ++i) threads_.emplace_back([this] { work(); });
  }
  {
    const std::lock_guard lock(mutex_);
    pieces_.push_back(std::move(piece));
  }
  given_.notify_one();
  return result;
}

void PieceWorkers::work() {
  for (;;) {
    std::packaged_task<PieceScan()> piece;
    {
      std::unique_lock lock(mutex_);
      given_.wait(lock, [this] { return going_ || !pieces_.empty(); });
      // Tested before the queue is: pieces still waiting never run, and their futures throw
      // broken_promise.
      if (going_) return;
      piece = std::move(pieces_.front());
      pieces_.pop_front();
    }
    // What the scan throws goes into the future, not out of the thread.
    piece();
  }
}
