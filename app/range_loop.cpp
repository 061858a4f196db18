// The range loop and its work-log lines.
#include "app/range_loop.hpp"

#include <cstdio>

#include "search/cycle_report.hpp"
#include "search/scan.hpp"
#include "search/tick_counter.hpp"

namespace {

// The value's signed decimal text, with a "0" in front when that text is one character long.
std::string two_digits(int v) {
  std::string s = std::to_string(v);
  return s.size() == 1 ? "0" + s : s;
}

// The window of the single-threaded run: 24 MB, so static rather than on the stack.
Window range_window;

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

void compute_range(Window& w, uint64_t a, RangeOutput& out) {
  const std::string doing = current_timestamp_prefix() + "Doing range " + std::to_string(a) + "*10e6...";
  emit_line(out, Stream::console, doing);
  emit_line(out, Stream::worklog, doing);
  const uint32_t t0 = tick_ms();
  sieve_window(w, range_start(a));
  scan_window(w, out);
  const uint32_t t1 = tick_ms();
  emit_line(out, Stream::worklog, range_took_line(t0, t1));
}

void write_range_block(RangeOutput& out) {
  write_block(out);
  cycles_found += out.cycles;
  out.cycles = 0;
}

void run_ranges(uint64_t first, uint64_t last) {
  cycles_found = 0;
  RangeOutput out;
  out.write_through = true;
  for (uint64_t a = first; first <= last; ++a) {
    compute_range(range_window, a, out);
    write_range_block(out);
    if (a == last) break;
  }
  const std::string found = "found " + std::to_string(cycles_found) + " cycles.";
  for (Stream s : {Stream::console, Stream::worklog}) {
    emit_line(out, s, "all range is done");
    emit_line(out, s, found);
  }
}
