// The lines one range writes, in the order it writes them: either written through at once
// (each line flushed at its end) or collected and written later as one block.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/range_digest.hpp"

enum class Stream : uint8_t { console, cycles, worklog, digest };

// What steps aside for the console's lines (the status line): told just before and just after
// each line written to the console.
class ConsoleNeighbour {
 public:
  virtual void before_console_line() = 0;
  virtual void after_console_line() = 0;

 protected:
  ~ConsoleNeighbour() = default;
};

// The run's output: its four streams (console is standard output, the others are opened by the
// run control; a null stream drops its lines), the hooks around console lines, the first write
// error of each stream, and the cycles of the ranges written so far. One object per run, made by
// the run control and handed to whatever writes lines or blocks.
class OutputStreams {
 public:
  std::FILE* console = stdout;
  std::FILE* cycles = nullptr;
  std::FILE* worklog = nullptr;
  std::FILE* digest = nullptr;

  // When set, told just before and just after each line written to the console (null: nothing).
  // The status line sets itself here so that it steps aside for console lines. Set and cleared
  // only while no other thread writes lines.
  ConsoleNeighbour* console_neighbour = nullptr;

  // Cycles reported in the run, over all ranges written so far; the run control adds each
  // range's count as it writes the range's block.
  int32_t cycles_found = 0;

  // Writes text and a line end to stream s and flushes it (the console between the hooks).
  void put_line(Stream s, std::string_view text);

  // The error (an errno value) of the first line that could not be written in full to stream s,
  // or 0.
  int write_error(Stream s) const { return write_errors_[static_cast<int>(s)].load(); }

 private:
  // By Stream value. With one worker writing its lines through, the writer thread reads them
  // while the worker sets them.
  std::atomic<int> write_errors_[4] = {0, 0, 0, 0};
};

struct RangeOutput {
  OutputStreams* write_through = nullptr;              // when set, each line goes there at once
  std::vector<std::pair<Stream, std::string>> lines;   // the collected lines, without line ends
  int32_t cycles = 0;                                  // cycles reported in this range
  DigestCounts digest;                                 // the range's digest, as the scan goes
};

// Appends one line (text plus "\n") to out: written and flushed at once, or collected.
void emit_line(RangeOutput& out, Stream s, std::string_view text);

// Writes the collected lines of out to streams in their order, each flushed at its end, and
// clears them.
void write_block(OutputStreams& streams, RangeOutput& out);
