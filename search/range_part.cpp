// Searching one part of a range: the window sieve (when the window does not hold the range yet)
// and the scan of the part's entries, timed together.
#include "search/range_part.hpp"

#include "search/scan.hpp"
#include "search/tick_counter.hpp"

uint32_t search_range_part(const SearchConfig& config, Window& w, const RangePart& part, RangeOutput& out,
                           bool window_holds_range) {
  const uint32_t t0 = tick_ms();
  if (!window_holds_range) sieve_range_window(w, range_start(part.range), config);
  scan_window(w, config, out, nullptr,
              {.first = part.first_block * part_block_entries, .end = part.end_block * part_block_entries});
  return ticks_between(t0, tick_ms());
}
