// The range loop of one process: a dispatcher handing out range numbers, workers computing range
// blocks, and this thread handing the finished blocks to the ordered block writer.
#include "app/range_loop.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/block_writer.hpp"
#include "app/command_line.hpp"
#include "app/run_files.hpp"
#include "app/signals.hpp"
#include "app/worklog_lines.hpp"
#include "search/cycle_report.hpp"
#include "search/scan.hpp"
#include "search/tick_counter.hpp"

void compute_range(const SearchConfig& config, Window& w, uint64_t a, RangeOutput& out) {
  const std::string doing = doing_range_line(current_timestamp_prefix(), a);
  emit_line(out, Stream::console, doing);
  emit_line(out, Stream::worklog, doing);
  const uint32_t t0 = tick_ms();
  sieve_range_window(w, range_start(a), config);
  scan_window(w, config, out);
  const uint32_t t1 = tick_ms();
  emit_line(out, Stream::worklog, range_took_line(t0, t1));
  const RangeDigest digest{.range = a,
                           .digits = config.bounds.digits,
                           .iq_list = config.list_identity,
                           .counts = out.digest,
                           .version = program_version(),
                           .kernels = config.plain() ? "plain" : config.kernels->name};
  emit_line(out, Stream::digest, digest_line(digest));
}

void write_range_block(OutputStreams& streams, RangeOutput& out) {
  write_block(streams, out);
  streams.cycles_found += out.cycles;
  out.cycles = 0;
}

int32_t worker_count(int32_t threads, uint64_t ranges) {
  const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(std::max(threads, 1)), ranges);
  return static_cast<int32_t>(std::max<uint64_t>(n, 1));
}

namespace {

// The dispatcher: range first + k goes to the worker that draws k. Ranges differ in cost by
// orders of magnitude, so they are handed out one at a time rather than split in advance.
struct RangeQueue {
  uint64_t first = 0;
  uint64_t count = 0;                // ranges first ... first + count - 1
  std::atomic<uint64_t> drawn{0};    // the next k to hand out
};

// The next range for a worker into a; false when all have been handed out.
bool take_range(RangeQueue& queue, uint64_t& a) {
  const uint64_t k = queue.drawn.fetch_add(1, std::memory_order_relaxed);
  if (k >= queue.count) return false;
  a = queue.first + k;
  return true;
}

// Blocks the workers have finished and the writer has not yet taken, in the order they finished.
struct FinishedBlock {
  uint64_t a;
  RangeOutput out;
  std::optional<FileEnds> ends;  // when its lines were written through: the files' lengths just after
                                 // them (later ranges' lines may follow before the writer takes it)
};

struct FinishedBlocks {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<FinishedBlock> blocks;
  bool watch_stop = false;  // a stop request wakes the writer
};

void finish_range(FinishedBlocks& f, FinishedBlock&& block) {
  {
    const std::lock_guard<std::mutex> lock(f.mutex);
    f.blocks.push_back(std::move(block));
  }
  f.changed.notify_one();
}

// A worker: its own window, ranges from the queue until none is left or a stop is requested,
// each block handed to f.
void run_worker(RangeQueue& queue, FinishedBlocks& f, bool write_through, const RunSettings& settings) {
  const auto window = std::make_unique<Window>();
  uint64_t a = 0;
  while (!(f.watch_stop && stop_requested()) && take_range(queue, a)) {
    FinishedBlock block{a, {}, std::nullopt};
    block.out.write_through = write_through ? settings.streams : nullptr;
    settings.compute(settings.search, *window, a, block.out);
    if (write_through) block.ends = current_file_ends(*settings.streams);
    finish_range(f, std::move(block));
  }
}

// Waits (up to the next status update when the line is shown) for blocks or a stop request, and
// hands the blocks that have come to the writer.
void hand_finished_blocks(FinishedBlocks& f, BlockWriter& writer) {
  std::unique_lock<std::mutex> lock(f.mutex);
  const auto ready = [&] { return !f.blocks.empty() || (f.watch_stop && stop_requested()); };
  if (const auto update = writer.next_status_update()) {
    f.changed.wait_until(lock, *update, ready);
  } else {
    f.changed.wait(lock, ready);
  }
  for (FinishedBlock& b : f.blocks) writer.add(b.a, std::move(b.out), b.ends);
  f.blocks.clear();
}

// The ranges first ... last (first <= last) on the workers, written by this thread.
void search_ranges(uint64_t first, uint64_t last, const RunSettings& settings) {
  RangeQueue queue;
  queue.first = first;
  queue.count = last - first + 1;
  FinishedBlocks finished;
  finished.watch_stop = settings.record_checkpoints;
  if (finished.watch_stop) {
    set_stop_notifier([&finished] {
      const std::lock_guard<std::mutex> lock(finished.mutex);
      finished.changed.notify_all();
    });
  }
  const std::optional<WorkEstimate> work = work_estimate_of(settings.search);
  BlockWriter writer(*settings.streams, first, last, settings.status_line, settings.record_checkpoints,
                     work ? &*work : nullptr);
  const int32_t workers = worker_count(settings.threads, queue.count);
  std::vector<std::thread> threads;
  for (int32_t i = 0; i < workers; ++i) {
    threads.emplace_back(run_worker, std::ref(queue), std::ref(finished), workers == 1, std::cref(settings));
  }
  while (!writer.done()) {
    hand_finished_blocks(finished, writer);
    writer.write_ready();
  }
  for (std::thread& t : threads) t.join();
  if (finished.watch_stop) set_stop_notifier({});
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
