// The range loop and its work-log lines: a dispatcher handing out range numbers, workers
// computing range blocks, and the writer putting the blocks out in ascending order.
#include "app/range_loop.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/run_files.hpp"
#include "app/signals.hpp"
#include "app/status_line.hpp"
#include "search/cycle_report.hpp"
#include "search/scan.hpp"
#include "search/tick_counter.hpp"

namespace {

// The value's signed decimal text, with a "0" in front when that text is one character long.
std::string two_digits(int v) {
  std::string s = std::to_string(v);
  return s.size() == 1 ? "0" + s : s;
}

}  // namespace

std::string timestamp_prefix(const std::tm& t) {
  return two_digits(t.tm_mday) + "/" + two_digits(t.tm_mon + 1) + "/" + std::to_string(t.tm_year + 1900) + ", " +
         two_digits(t.tm_hour) + "." + two_digits(t.tm_min) + "." + two_digits(t.tm_sec) + ": ";
}

std::string current_timestamp_prefix() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return timestamp_prefix(local);
}

std::string range_took_line(uint32_t t0, uint32_t t1) {
  char seconds[64];
  std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(ticks_between(t0, t1)) / 1000.0);
  return std::string("Range took ") + seconds + " sec.";
}

void compute_range(const SearchConfig& config, Window& w, uint64_t a, RangeOutput& out) {
  const std::string doing = current_timestamp_prefix() + "Doing range " + std::to_string(a) + "*10e6...";
  emit_line(out, Stream::console, doing);
  emit_line(out, Stream::worklog, doing);
  const uint32_t t0 = tick_ms();
  sieve_range_window(w, range_start(a), config);
  scan_window(w, config, out);
  const uint32_t t1 = tick_ms();
  emit_line(out, Stream::worklog, range_took_line(t0, t1));
  const RangeDigest digest{.range = a, .digits = config.bounds.digits, .iq_list = config.list_identity, .counts = out.digest};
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

// A finished range: its block and, when its lines were written through, the lengths of the two
// files just after its last line (later ranges' lines may follow before the writer takes it).
struct FinishedBlock {
  RangeOutput out;
  bool ends_known = false;
  FileEnds ends;
};

// Blocks the workers have finished and the writer has not yet taken, by range number.
struct FinishedBlocks {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<uint64_t, FinishedBlock> blocks;
  uint64_t finished = 0;  // ranges finished so far, taken or not
  bool watch_stop = false;  // a stop request wakes the writer
};

void finish_range(FinishedBlocks& f, uint64_t a, FinishedBlock&& block) {
  {
    const std::lock_guard<std::mutex> lock(f.mutex);
    f.blocks.emplace(a, std::move(block));
    f.finished += 1;
  }
  f.changed.notify_one();
}

// A worker: its own window, ranges from the queue until none is left or a stop is requested,
// each block handed to f.
void run_worker(RangeQueue& queue, FinishedBlocks& f, bool write_through, const RunSettings& settings) {
  const auto window = std::make_unique<Window>();
  uint64_t a = 0;
  while (!(f.watch_stop && stop_requested()) && take_range(queue, a)) {
    FinishedBlock block;
    block.out.write_through = write_through ? settings.streams : nullptr;
    settings.compute(settings.search, *window, a, block.out);
    if (write_through) {
      block.ends_known = true;
      block.ends = current_file_ends(*settings.streams);
    }
    finish_range(f, a, std::move(block));
  }
}

using Clock = std::chrono::steady_clock;

// The writer's side of the status line: drawn once a second from the finished count and the
// cycles written so far.
struct StatusClock {
  OutputStreams* streams = nullptr;  // the run's output, written by this thread
  bool shown = false;
  uint64_t total = 0;
  Clock::time_point start = Clock::now();
  Clock::time_point next_update = start;
};

void update_status(StatusClock& s, uint64_t finished) {
  const Clock::time_point now = Clock::now();
  if (!s.shown || now < s.next_update) return;
  const double seconds = std::chrono::duration<double>(now - s.start).count();
  update_status_line(status_line_text({.done = finished, .total = s.total, .cycles = s.streams->cycles_found, .seconds = seconds}));
  s.next_update = now + std::chrono::seconds(1);
}

// Waits (up to the next status update when the line is shown) for the block of range a and takes
// it with the blocks of the ranges after it that are finished too, at most up to last.
std::vector<FinishedBlock> take_ready_blocks(FinishedBlocks& f, uint64_t a, uint64_t last, const StatusClock& s,
                                             uint64_t& finished) {
  std::unique_lock<std::mutex> lock(f.mutex);
  const auto ready = [&] { return f.blocks.count(a) != 0 || (f.watch_stop && stop_requested()); };
  if (s.shown) {
    f.changed.wait_until(lock, s.next_update, ready);
  } else {
    f.changed.wait(lock, ready);
  }
  std::vector<FinishedBlock> taken;
  for (auto it = f.blocks.find(a); it != f.blocks.end() && it->first == a; it = f.blocks.find(a)) {
    taken.push_back(std::move(it->second));
    f.blocks.erase(it);
    if (a == last) break;
    ++a;
  }
  finished = f.finished;
  return taken;
}

// Ends a run that cannot go on, at its last checkpoint, with the status line taken off first.
[[noreturn]] void end_run(const StatusClock& status, bool stopped) {
  if (status.shown) update_status_line("");
  end_run_at_checkpoint(*status.streams, stopped);
}

// The writer: the blocks of first ... last in ascending order, each as soon as it and all before
// it are finished; with checkpoints, each batch recorded, and a stop request obeyed after the
// block being written.
void write_blocks_in_order(uint64_t first, uint64_t last, FinishedBlocks& f, StatusClock& status,
                           bool record_checkpoints) {
  uint64_t next = first;
  const uint64_t total = last - first + 1;
  for (uint64_t written = 0; written < total;) {
    uint64_t finished = 0;
    std::vector<FinishedBlock> ready = take_ready_blocks(f, next, last, status, finished);
    FileEnds ends;
    bool ends_known = false;
    size_t count = 0;
    for (FinishedBlock& block : ready) {
      write_range_block(*status.streams, block.out);
      ends = block.ends;
      ends_known = block.ends_known;
      ++count;
      if (record_checkpoints && stop_requested()) break;
    }
    written += count;
    next += count;
    if (record_checkpoints && count > 0 && !record_range_done(*status.streams, next - 1, ends_known ? ends : current_file_ends(*status.streams))) {
      end_run(status, false);
    }
    if (record_checkpoints && stop_requested()) end_run(status, true);
    update_status(status, finished);
  }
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
  StatusClock status;
  status.streams = settings.streams;
  status.shown = settings.status_line;
  status.total = queue.count;
  const int32_t workers = worker_count(settings.threads, queue.count);
  if (status.shown) start_status_line(*settings.streams);
  std::vector<std::thread> threads;
  for (int32_t i = 0; i < workers; ++i) {
    threads.emplace_back(run_worker, std::ref(queue), std::ref(finished), workers == 1, std::cref(settings));
  }
  update_status(status, 0);
  write_blocks_in_order(first, last, finished, status, settings.record_checkpoints);
  for (std::thread& t : threads) t.join();
  if (finished.watch_stop) set_stop_notifier({});
  if (status.shown) stop_status_line(*settings.streams);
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
