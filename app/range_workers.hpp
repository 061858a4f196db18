// A set of worker threads that compute the work handed to them (whole ranges and parts of
// ranges), each with its own window, and give back the finished pieces in the order they finish.
// The cluster path runs one set in every process.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "app/range_parts.hpp"
#include "search/range_part.hpp"
#include "search/search_config.hpp"

struct RangeWorkers {
  std::mutex mutex;
  std::condition_variable work_ready;   // work was queued, or closing was set
  std::condition_variable block_ready;  // a piece was finished
  std::deque<RangePart> queue;          // work handed out and not yet taken
  std::vector<PartBlock> finished;      // pieces not yet taken by the caller
  int32_t busy = 0;                     // pieces being computed now
  bool closing = false;
  SearchConfig config;                  // what all work is computed with
  int32_t count = 0;                    // threads asked for
  std::vector<std::thread> threads;
};

// Starts count threads (at least 1), each with a window of its own, computing with config. The
// prime table, the iq list and the rough table must be built. When memory runs out (a thread, its
// window, the search of its work), the process ends with the out-of-memory line (memory_need.hpp),
// the span lock released and write_failure_status.
void start_range_workers(RangeWorkers& w, int32_t count, const SearchConfig& config);

// Queues part (a whole range or a part of one); the next free thread computes it.
void hand_out_work(RangeWorkers& w, const RangePart& part);

// The finished pieces, in the order they finished; waits up to wait_ms for one when there is
// none yet.
std::vector<PartBlock> take_finished_work(RangeWorkers& w, int32_t wait_ms);

// Pieces queued or being computed and pieces not yet taken.
int32_t work_in_hand(RangeWorkers& w);

// Lets the threads finish what is queued and joins them.
void stop_range_workers(RangeWorkers& w);
