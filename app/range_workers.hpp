// A set of worker threads that compute the range blocks handed to them, each with its own
// window, and give back the blocks in the order they finish. The cluster path runs one set in
// every process.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "search/range_output.hpp"
#include "search/search_config.hpp"

// One computed block: the range number and its collected lines and cycles.
using RangeBlock = std::pair<uint64_t, RangeOutput>;

struct RangeWorkers {
  std::mutex mutex;
  std::condition_variable work_ready;   // a range was queued, or closing was set
  std::condition_variable block_ready;  // a block was finished
  std::deque<uint64_t> queue;           // ranges handed out and not yet taken
  std::vector<RangeBlock> finished;     // blocks not yet taken by the caller
  int32_t busy = 0;                     // ranges being computed now
  bool closing = false;
  SearchConfig config;                  // what every range is computed with
  int32_t count = 0;                    // threads asked for
  std::vector<std::thread> threads;
};

// Starts count threads (at least 1), each with a window of its own, computing with config. The
// prime table, the iq list and the rough table must be built. When memory runs out (a thread, its
// window, a range's search), the process ends with the out-of-memory line (memory_need.hpp), the
// span lock released and write_failure_status.
void start_range_workers(RangeWorkers& w, int32_t count, const SearchConfig& config);

// Queues range a; the next free thread computes it.
void hand_out_range(RangeWorkers& w, uint64_t a);

// The finished blocks, in the order they finished; waits up to wait_ms for one when there is
// none yet.
std::vector<RangeBlock> take_finished_blocks(RangeWorkers& w, int32_t wait_ms);

// Ranges queued or being computed and blocks not yet taken.
int32_t ranges_in_hand(RangeWorkers& w);

// Lets the threads finish what is queued and joins them.
void stop_range_workers(RangeWorkers& w);
