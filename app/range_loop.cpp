// The range loop of one process: a dispatcher handing out range numbers, workers computing range
// blocks, and this thread handing the finished blocks to the ordered block writer.
#include "app/range_loop.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/block_writer.hpp"
#include "app/command_line.hpp"
#include "app/memory_need.hpp"
#include "app/range_parts.hpp"
#include "app/run_files.hpp"
#include "app/signals.hpp"
#include "app/worklog_lines.hpp"
#include "search/cycle_report.hpp"
#include "search/range_part.hpp"
#include "search/tick_counter.hpp"

void emit_range_start(std::string_view prefix, uint64_t a, RangeOutput& out, RangeSlice slice) {
  const std::string doing = doing_range_line(prefix, a, slice);
  emit_line(out, Stream::console, doing);
  emit_line(out, Stream::worklog, doing);
}

void emit_range_end(const SearchConfig& config, uint64_t a, uint32_t ms, RangeOutput& out) {
  emit_line(out, Stream::worklog, range_took_line(0, ms));
  const RangeDigest digest{.range = a,
                           .digits = config.bounds.digits,
                           .iq_list = config.list_identity,
                           .counts = out.digest,
                           .slice = config.slice,
                           .version = program_version(),
                           .kernels = config.searched_by()};
  emit_line(out, Stream::digest, digest_line(digest));
}

void compute_range(const SearchConfig& config, Window& w, uint64_t a, RangeOutput& out) {
  emit_range_start(current_timestamp_prefix(), a, out, config.slice);
  const RangePart part = range_part(a, config.slice.first_block, config.slice.end_block);
  emit_range_end(config, a, search_range_part(config, w, part, out), out);
}

int32_t worker_count(int32_t threads, uint64_t ranges) {
  const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(std::max(threads, 1)), ranges);
  return static_cast<int32_t>(std::max<uint64_t>(n, 1));
}

namespace {

// The dispatcher: the planner hands out whole ranges and parts in range order, one at a time,
// as workers become free (ranges differ in cost by orders of magnitude).
struct WorkQueue {
  std::mutex mutex;
  PartPlanner planner;
};

// The next piece of work for a worker into part; false when all has been handed out.
bool take_work(WorkQueue& queue, RangePart& part) {
  const std::lock_guard<std::mutex> lock(queue.mutex);
  const std::optional<RangePart> next = queue.planner.next();
  if (!next) return false;
  part = *next;
  return true;
}

// Work the workers have finished and the writer has not yet taken, in the order it finished.
struct FinishedBlock {
  PartBlock block;
  std::optional<FileEnds> ends;  // when its lines were written through: the files' lengths just after
                                 // them (later ranges' lines may follow before the writer takes it)
};

struct FinishedBlocks {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<FinishedBlock> blocks;
  bool watch_stop = false;  // a stop request wakes the writer
  std::string failure;      // the out-of-memory line of a worker that could not go on
};

// A worker could not go on for want of memory: its line for the writer, which ends the run.
void fail_range_loop(FinishedBlocks& f, const OutOfMemory& failure, const MemoryNeed& need) {
  {
    const std::lock_guard<std::mutex> lock(f.mutex);
    if (f.failure.empty()) f.failure = out_of_memory_line(failure, need);
  }
  f.changed.notify_all();
}

bool failed(FinishedBlocks& f) {
  const std::lock_guard<std::mutex> lock(f.mutex);
  return !f.failure.empty();
}

void finish_range(FinishedBlocks& f, FinishedBlock&& block) {
  {
    const std::lock_guard<std::mutex> lock(f.mutex);
    f.blocks.push_back(std::move(block));
  }
  f.changed.notify_one();
}

// A worker: its own window, work from the queue until none is left or a stop is requested, each
// finished piece handed to f. A failed allocation ends the worker and, through f, the run.
void run_worker(WorkQueue& queue, FinishedBlocks& f, bool write_through, const RunSettings& settings) {
  WorkerWindow window;
  RangePart part;
  try {
    while (!(f.watch_stop && stop_requested()) && !failed(f) && take_work(queue, part)) {
      FinishedBlock finished;
      finished.block.part = part;
      finished.block.out.write_through = write_through ? settings.streams : nullptr;
      compute_work(settings.search, settings.compute, window, finished.block);
      if (write_through) finished.ends = current_file_ends(*settings.streams);
      finish_range(f, std::move(finished));
    }
  } catch (const std::bad_alloc&) {
    if (!window.window) {
      fail_range_loop(f, {"the window of a worker thread", sizeof(Window)}, settings.memory);
    } else {
      fail_range_loop(f, {"memory for the search of range " + std::to_string(part.range), 0}, settings.memory);
    }
  }
}

// Waits (up to the next status update when the line is shown) for blocks or a stop request, and
// hands the ranges that are complete to the writer.
void hand_finished_blocks(FinishedBlocks& f, PartAssembly& assembly, BlockWriter& writer) {
  std::unique_lock<std::mutex> lock(f.mutex);
  const auto ready = [&] { return !f.blocks.empty() || (f.watch_stop && stop_requested()) || !f.failure.empty(); };
  if (const auto update = writer.next_status_update()) {
    f.changed.wait_until(lock, *update, ready);
  } else {
    f.changed.wait(lock, ready);
  }
  for (FinishedBlock& b : f.blocks) {
    if (auto range = assembly.add(std::move(b.block))) writer.add(range->first, std::move(range->second), b.ends);
  }
  f.blocks.clear();
  if (!f.failure.empty()) {
    // The blocks that are complete are kept; the run ends after them.
    const std::string line = f.failure;
    lock.unlock();
    writer.write_ready();
    writer.end_for_failure(line);
  }
}

// The ranges first ... last (first <= last) on the workers, written by this thread.
void search_ranges(uint64_t first, uint64_t last, const RunSettings& settings) {
  const bool may_split = settings.threads > 1 && settings.compute == compute_range;
  WorkQueue queue{{}, PartPlanner(first, last, settings.threads, settings.search, may_split)};
  FinishedBlocks finished;
  finished.watch_stop = settings.files != nullptr;
  if (finished.watch_stop) {
    set_stop_notifier([&finished] {
      const std::lock_guard<std::mutex> lock(finished.mutex);
      finished.changed.notify_all();
    });
  }
  const std::optional<WorkEstimate> work = work_estimate_of(settings.search);
  BlockWriter writer(*settings.streams, first, last, settings.status_line, settings.files,
                     work ? &*work : nullptr, settings.hooks, std::min(settings.span_first, first));
  PartAssembly assembly(settings.search);
  // Parts of a range keep every thread busy however few the ranges.
  const int32_t workers =
      queue.planner.may_split() ? settings.threads : worker_count(settings.threads, last - first + 1);
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(workers));  // no allocation once threads run
  for (int32_t i = 0; i < workers && !failed(finished); ++i) {
    try {
      threads.emplace_back(run_worker, std::ref(queue), std::ref(finished), workers == 1, std::cref(settings));
    } catch (const std::system_error& e) {
      if (!thread_start_failed(e)) throw;
      fail_range_loop(finished, {"the stack of worker thread " + std::to_string(i + 1) + " of " + std::to_string(workers),
                                 settings.memory.thread_stack},
                      settings.memory);
    }
  }
  while (!writer.done()) {
    hand_finished_blocks(finished, assembly, writer);
    writer.write_ready();
  }
  for (std::thread& t : threads) t.join();
  if (finished.watch_stop) set_stop_notifier({});
  // A worker that could not start its work ends the run even when the others did all of it.
  if (failed(finished)) writer.end_for_failure(finished.failure);
  writer.finish();
}

}  // namespace

void run_ranges(uint64_t first, uint64_t last, const RunSettings& settings) {
  settings.streams->cycles_found = settings.cycles_before;
  if (first <= last) search_ranges(first, last, settings);
  write_closing_lines(*settings.streams);
}

void write_closing_lines(OutputStreams& streams) {
  RangeOutput out;
  out.write_through = &streams;
  const std::string found = "found " + std::to_string(streams.cycles_found) + " cycles.";
  for (Stream s : {Stream::console, Stream::worklog}) {
    emit_line(out, s, "all range is done");
    emit_line(out, s, found);
  }
}
