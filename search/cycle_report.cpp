// Cycle reports: the header line and the members, each recomputed from the first with sigma_trial.
#include "search/cycle_report.hpp"

#include <string>

#include "arith/divisor_sum.hpp"

void emit_console_and_cycles(RangeOutput& out, std::string_view text) {
  emit_line(out, Stream::console, text);
  emit_line(out, Stream::cycles, text);
}

void report_cycle(uint64_t first, uint64_t stop, RangeOutput& out) {
  out.cycles += 1;
  emit_console_and_cycles(out, new_cycle_line);
  emit_console_and_cycles(out, std::to_string(first));
  uint64_t x = sigma_trial(first) - first;
  while (x != stop) {
    emit_console_and_cycles(out, std::to_string(x));
    x = sigma_trial(x) - x;
  }
}
