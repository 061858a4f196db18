// The lines a pair's walk ends with: a cycle report or the too-long line.
#include "search/sequence_walk.hpp"

#include <string>

#include "search/cycle_report.hpp"

void report_too_long(uint64_t n, RangeOutput& out) {
  emit_console_and_cycles(out, std::to_string(n) + " produces too long sequence");
}

void write_walk_lines(FollowEnd end, uint64_t n, RangeOutput& out) {
  if (end == FollowEnd::returned_to_n) report_cycle(n, n, out);
  if (end == FollowEnd::too_long) report_too_long(n, out);
}
