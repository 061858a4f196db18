// The worker threads of one process: each takes the next queued piece of work, computes it into
// a window of its own and puts the result among the finished ones.
#include "app/range_workers.hpp"

#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <system_error>

#include "app/console.hpp"
#include "app/memory_need.hpp"
#include "app/range_loop.hpp"
#include "app/run_files.hpp"
#include "app/run_lock.hpp"
#include "arith/sieving_primes.hpp"
#include "search/window.hpp"

namespace {

// Memory ran out in this process's workers: the line, the lock released, and the process ends.
// The files, if this process writes them, hold at least what the checkpoint records, and
// --resume cuts them back to it.
[[noreturn]] void end_out_of_memory(const RangeWorkers& w, const OutOfMemory& failure) {
  const SearchConfig& c = w.config;
  error_line(out_of_memory_line(failure, memory_need(c.bounds, w.count, c.sieving_primes ? c.sieving_primes->bound() : 0)));
  release_span_lock();
  std::_Exit(write_failure_status);
}

void compute_queued_work(RangeWorkers& w, WorkerWindow& window);

void work(RangeWorkers& w) {
  WorkerWindow window;
  try {
    compute_queued_work(w, window);
  } catch (const std::bad_alloc&) {
    if (!window.window) end_out_of_memory(w, {"the window of a worker thread", sizeof(Window)});
    end_out_of_memory(w, {"memory for the search of a range", 0});
  }
}

void compute_queued_work(RangeWorkers& w, WorkerWindow& window) {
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
  w.count = count < 1 ? 1 : count;
  w.threads.reserve(static_cast<size_t>(w.count));
  for (int32_t i = 0; i < w.count; ++i) {
    try {
      w.threads.emplace_back(work, std::ref(w));
    } catch (const std::system_error& e) {
      if (!thread_start_failed(e)) throw;
      end_out_of_memory(w, {"the stack of worker thread " + std::to_string(i + 1) + " of " + std::to_string(w.count),
                            memory_need(config.bounds, w.count, 0).thread_stack});
    }
  }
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
