// The ordered writer of range blocks: the blocks of a run's ranges arrive in any order, from the
// workers of this process or from the other processes of a cluster, and are written in ascending
// range order, each as soon as it and all before it have arrived. After each batch of written
// blocks the checkpoint is recorded; a stop request is obeyed after the block being written; the
// status line is redrawn about once a second. One writer serves the local run and the cluster's
// process 0 alike.
#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "app/run_files.hpp"
#include "app/run_hooks.hpp"
#include "app/status_line.hpp"
#include "app/work_estimate.hpp"
#include "search/range_output.hpp"

// Writes a computed range to streams: its collected lines (none when they were written through)
// and its cycles, added to streams.cycles_found.
void write_range_block(OutputStreams& streams, RangeOutput& out);

class BlockWriter {
 public:
  using Clock = std::chrono::steady_clock;

  // The writer of the ranges first to last (first <= last) to streams. With files (the run's
  // files and checkpoint, open on streams: run_files.hpp) each batch is recorded and a stop
  // request obeyed. With status_shown the status line is shown from here until finish.
  // work, when given, estimates each range's work for the status line's time left and the
  // progress of hooks. hooks (when given) are told the progress and asked before each checkpoint;
  // span_first (at most first) is num1 of the run, whose ranges before first count as done.
  BlockWriter(OutputStreams& streams, uint64_t first, uint64_t last, bool status_shown, RunFileSet* files,
              const WorkEstimate* work = nullptr, const RunHooks* hooks = nullptr, uint64_t span_first = 0);

  // The finished block of range a. ends: when its lines were written through, the lengths of the
  // two files just after its last line.
  void add(uint64_t a, RangeOutput&& out, const std::optional<FileEnds>& ends = std::nullopt);

  // Writes the blocks that are next in order, records the checkpoint after them, and redraws the
  // status line when it is due. A stop request (with files) or a failed write ends
  // the process at the last checkpoint, the status line taken off first.
  void write_ready();

  // Every block is written.
  bool done() const { return written_ == total_; }

  // The range whose block is written next.
  uint64_t next() const { return next_; }

  // When the status line is next due (a waiting caller wakes then to redraw it); nullopt when it
  // is not shown.
  std::optional<Clock::time_point> next_status_update() const;

  // Takes the status line off, once the threads that write console lines have ended.
  void finish();

  // Ends the process for a failure that is not a write (memory ran out): the status line taken
  // off, line on standard error, the files cut back to the last checkpoint (when they are
  // recorded), exit status write_failure_status.
  [[noreturn]] void end_for_failure(const std::string& line);

 private:
  struct Block {
    RangeOutput out;
    std::optional<FileEnds> ends;
  };

  [[noreturn]] void end_run(bool stopped);
  void update_status();
  bool checkpoint_due() const;
  void report_progress() const;

  OutputStreams& streams_;
  uint64_t next_;
  uint64_t total_;
  uint64_t written_ = 0;
  uint64_t arrived_ = 0;  // blocks added so far, written or not
  bool status_shown_;
  RunFileSet* files_;  // null: nothing recorded
  std::map<uint64_t, Block> pending_;  // blocks arrived ahead of next_
  const WorkEstimate* work_;           // null: the time left goes by the count of ranges
  const RunHooks* hooks_;              // null: none
  uint64_t ranges_before_;             // the ranges span_first ... first - 1
  double work_before_ = 0;             // the estimated work of span_first ... first - 1
  double work_written_ = 0;            // and of the blocks written
  double work_done_ = 0;               // the estimated work of the blocks arrived
  double work_total_ = 0;              // and of all ranges first ... last
  double span_work_ = 0;               // and of all ranges span_first ... last
  Clock::time_point start_ = Clock::now();
  Clock::time_point next_update_ = start_;
  std::optional<StatusLine> status_;  // while shown
};
