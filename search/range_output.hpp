// The lines one range writes, in the order it writes them: either written through at once
// (each line flushed at its end) or collected and written later as one block.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/range_digest.hpp"

enum class Stream : uint8_t { console, cycles, worklog, digest };

// The four streams. console is standard output; the others are opened by the run control. A
// null stream drops its lines.
extern std::FILE* console_stream;
extern std::FILE* cycles_stream;
extern std::FILE* worklog_stream;
extern std::FILE* digest_stream;

// When set, called just before and just after each line written to the console (null: nothing).
// The status line sets them so that it steps aside for console lines. Set and cleared only while
// no other thread writes lines.
extern void (*console_line_before)();
extern void (*console_line_after)();

struct RangeOutput {
  bool write_through = false;                          // write each line at once instead of collecting
  std::vector<std::pair<Stream, std::string>> lines;   // the collected lines, without line ends
  int32_t cycles = 0;                                  // cycles reported in this range
  DigestCounts digest;                                 // the range's digest, as the scan goes
};

// Appends one line (text plus "\n") to out: written and flushed at once, or collected.
void emit_line(RangeOutput& out, Stream s, std::string_view text);

// Writes the collected lines of out in their order, each flushed at its end, and clears them.
void write_block(RangeOutput& out);

// The error (an errno value) of the first line that could not be written in full to stream s
// since the process started, or 0.
int stream_write_error(Stream s);
