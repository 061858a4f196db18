// The range loop: each range computed into one block of lines (its dated "Doing range" line,
// the scan's lines, its "Range took" line), and the blocks written in ascending range order.
// Ranges, and the parts of heavy ranges (range_parts.hpp), are handed out one at a time to the
// workers, each with its own window; the calling thread puts parts back together into their
// range's block and hands the blocks to the ordered block writer (block_writer.hpp).
#pragma once
#include <cstdint>
#include <string_view>

#include "app/memory_need.hpp"
#include "app/run_hooks.hpp"
#include "search/range_output.hpp"
#include "search/search_config.hpp"
#include "search/window.hpp"

class RunFileSet;

// Computes range a into out with the window w: the dated "Doing range <a>*10e6..." line on the
// console and the work log, the sieve and the scan of the range as config says, and the "Range
// took" line on the work log. Lines written through or collected, as out says. A --slice run
// (config.slice) searches only the slice's blocks of the range, and its lines name the slice.
void compute_range(const SearchConfig& config, Window& w, uint64_t a, RangeOutput& out);

// The first lines of range a's block: prefix, then "Doing range <a>*10e6..." (with the slice of a
// --slice run), on the console and the work log.
void emit_range_start(std::string_view prefix, uint64_t a, RangeOutput& out, RangeSlice slice = {});

// The last lines of range a's block, searched in ms milliseconds with the counts out.digest: the
// "Range took" line on the work log and the range's digest line (with config's slice).
void emit_range_end(const SearchConfig& config, uint64_t a, uint32_t ms, RangeOutput& out);

// What a worker does with range a: compute_range, or a stand-in in tests.
using compute_range_fn = void (*)(const SearchConfig& config, Window& w, uint64_t a, RangeOutput& out);

struct RunSettings {
  int32_t threads = 1;                       // workers (at most one per range unless ranges go out in
                                             // parts, app/range_parts.hpp); 1: lines written through
  bool status_line = false;                  // the status line on standard error
  compute_range_fn compute = compute_range;
  SearchConfig search;                       // what compute is given for every range
  OutputStreams* streams = nullptr;          // the run's output (run_ranges needs it)
  RunFileSet* files = nullptr;               // the run's files and checkpoint, open on streams
                                             // (run_files.hpp): record each batch of written blocks,
                                             // obey a stop request
  int32_t cycles_before = 0;                 // cycles of the ranges before first (a resumed run)
  MemoryNeed memory = {};                    // for the line of a worker that runs out of memory
  uint64_t span_first = 0;                   // num1 of the run (a resumed run starts after it): the
                                             // ranges span_first ... first - 1 count as done for hooks->progress
  const RunHooks* hooks = nullptr;           // the host's additions (run_hooks.hpp), or none
};

// The number of workers for threads asked for and ranges to search: at least 1, at most ranges.
int32_t worker_count(int32_t threads, uint64_t ranges);

// Searches the ranges first to last (none when first > last), then writes the closing lines to
// settings.streams, whose cycles_found starts at settings.cycles_before. With one worker every
// line is written as it is made; with more, each range's lines are collected and written as one block, in ascending range
// order, so the output is the same apart from its timing and date texts. With
// files, the checkpoint is replaced after each batch of written blocks, and a stop request or a
// failed write ends the process there (RunFileSet::end_at_checkpoint): run_ranges returns
// only when every range is written. A worker that runs out of memory, or one that cannot be
// started, ends the process after the blocks complete before it, with the out-of-memory line
// (memory_need.hpp) and write_failure_status.
void run_ranges(uint64_t first, uint64_t last, const RunSettings& settings = {});

// "all range is done" and "found <cycles_found> cycles." to the console and then to the work log
// of streams.
void write_closing_lines(OutputStreams& streams);
