// Searching one part of a range: the window sieve (when the window does not hold the range yet)
// and the scan of the part's entries, timed together.
#include "search/range_part.hpp"

#include "search/range_cost.hpp"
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

std::vector<double> estimated_block_pairs(std::span<const uint64_t> iqs, uint64_t a, const DigitClass& bounds,
                                          std::span<const QCost> q_costs) {
  constexpr uint64_t counted_below = 10000;
  constexpr uint64_t sieve_primes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53};
  const double density = live_q_density();
  std::vector<double> pairs(range_blocks, 0.0);
  // q grows, so both ends of the iq slice [lo, hi) of q only move down, as in window_pairs.
  size_t lo = iqs.size(), hi = iqs.size();
  const auto slice_of = [&](uint64_t q) {
    while (hi > 0 && iqs[hi - 1] > bounds.n_ceiling / q) --hi;
    while (lo > 0 && iqs[lo - 1] > bounds.n_floor / q) --lo;
    return hi > lo ? static_cast<double>(hi - lo) : 0.0;
  };
  const auto weight = [q_costs](uint64_t q) { return q_cost_at(q_costs, q); };
  const uint64_t start = range_start(a);
  for (int32_t b = 0; b < range_blocks; ++b) {
    const uint64_t q0 = start + static_cast<uint64_t>(b) * part_block_entries;
    if (q0 + part_block_entries <= counted_below) {
      for (uint64_t q = q0; q < q0 + part_block_entries; ++q) {
        bool live = true;
        for (const uint64_t p : sieve_primes) live = live && q % p != 0;
        if (live) pairs[static_cast<size_t>(b)] += slice_of(q) * weight(q);
      }
    } else {
      // The q of the block in the middle, for all of them.
      const uint64_t middle = q0 + part_block_entries / 2;
      pairs[static_cast<size_t>(b)] = density * part_block_entries * slice_of(middle) * weight(middle);
    }
  }
  return pairs;
}
