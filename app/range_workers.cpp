// The worker threads of one process: each takes the next queued piece of work, computes it into
// a window of its own and puts the result among the finished ones.
#include "app/range_workers.hpp"

#include <chrono>

#include "app/range_loop.hpp"

namespace {

void work(RangeWorkers& w) {
  WorkerWindow window;
  std::unique_lock<std::mutex> lock(w.mutex);
  for (;;) {
    w.work_ready.wait(lock, [&w] { return w.closing || !w.queue.empty(); });
    if (w.queue.empty()) return;
    PartBlock block;
    block.part = w.queue.front();
    w.queue.pop_front();
    ++w.busy;
    lock.unlock();
    compute_work(w.config, compute_range, window, block);
    lock.lock();
    --w.busy;
    w.finished.push_back(std::move(block));
    w.block_ready.notify_all();
  }
}

}  // namespace

void start_range_workers(RangeWorkers& w, int32_t count, const SearchConfig& config) {
  w.config = config;
  for (int32_t i = 0; i < (count < 1 ? 1 : count); ++i) w.threads.emplace_back(work, std::ref(w));
}

void hand_out_work(RangeWorkers& w, const RangePart& part) {
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.queue.push_back(part);
  }
  w.work_ready.notify_one();
}

std::vector<PartBlock> take_finished_work(RangeWorkers& w, int32_t wait_ms) {
  std::unique_lock<std::mutex> lock(w.mutex);
  if (w.finished.empty() && wait_ms > 0) {
    w.block_ready.wait_for(lock, std::chrono::milliseconds(wait_ms), [&w] { return !w.finished.empty(); });
  }
  std::vector<PartBlock> blocks;
  blocks.swap(w.finished);
  return blocks;
}

int32_t work_in_hand(RangeWorkers& w) {
  std::lock_guard<std::mutex> lock(w.mutex);
  return static_cast<int32_t>(w.queue.size()) + w.busy + static_cast<int32_t>(w.finished.size());
}

void stop_range_workers(RangeWorkers& w) {
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.closing = true;
  }
  w.work_ready.notify_all();
  for (std::thread& t : w.threads) t.join();
  w.threads.clear();
}
