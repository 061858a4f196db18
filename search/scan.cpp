// The parts of the candidate scan that do not depend on the path: the scan and the serial
// follower of the configuration's path, and the progress lines.
#include "search/scan.hpp"

#include <string>

#include "search/tick_counter.hpp"

void scan_window(const Window& w, const SearchConfig& config, RangeOutput& out, ScanStats* stats,
                 EntrySpan entries) {
  config.path->scan(w, config, out, stats, entries);
}

FollowEnd follow_sequence(const SearchConfig& config, uint64_t n, uint64_t t, uint64_t x2, RangeOutput& out,
                          ScanStats* stats) {
  return config.path->follow(config, n, t, x2, out, stats);
}

ScanProgress::ScanProgress() : clock_(tick_ms()) {}

void ScanProgress::write(int32_t i, RangeOutput& out) {
  const uint32_t seconds = ticks_between(clock_, tick_ms()) / 1000;
  emit_line(out, Stream::console, "q = " + std::to_string(i) + " is done. Time = " + std::to_string(seconds));
  clock_ = tick_ms();
}
