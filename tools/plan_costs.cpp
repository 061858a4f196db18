// The plan's costs: the model for spans, the exact pairs of each block for slices.
#include "tools/plan_costs.hpp"

#include "search/window.hpp"

namespace {

constexpr int32_t block_entries = slice_grid_entries;

// The entries of range a whose q has no prime factor up to 53.
std::vector<bool> live_entries(uint64_t a) {
  std::vector<bool> live(window_size, true);
  const uint64_t start = range_start(a);
  for (const uint64_t p : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53}) {
    // The first multiple of p at or after start.
    for (uint64_t k = (p - start % p) % p; k < window_size; k += p) live[k] = false;
  }
  return live;
}

}  // namespace

std::vector<uint64_t> block_pairs(std::span<const uint64_t> iqs, uint64_t a, const DigitClass& bounds) {
  std::vector<uint64_t> pairs(plan_range_blocks, 0);
  const std::vector<bool> live = live_entries(a);
  const uint64_t start = range_start(a);
  // q grows with the entry, so both ends of the iq slice with n_floor < iq * q <= n_ceiling only
  // move down: [lo, hi) with iqs[lo - 1] <= n_floor / q < iqs[lo] and iqs[hi - 1] <= n_ceiling / q.
  size_t lo = iqs.size(), hi = iqs.size();
  for (int32_t k = 0; k < window_size; ++k) {
    if (!live[static_cast<size_t>(k)]) continue;
    const uint64_t q = start + static_cast<uint64_t>(k);
    while (hi > 0 && iqs[hi - 1] > bounds.n_ceiling / q) --hi;
    while (lo > 0 && iqs[lo - 1] > bounds.n_floor / q) --lo;
    if (hi > lo) pairs[static_cast<size_t>(k / block_entries)] += hi - lo;
  }
  return pairs;
}

PlanCosts class_plan_costs(const WorkEstimate& model, std::span<const uint64_t> iqs, const DigitClass& bounds) {
  PlanCosts c;
  c.span_seconds = [&model](uint64_t first, uint64_t last) { return model.of(first, last); };
  c.block_weights = [iqs, bounds](uint64_t a) {
    const std::vector<uint64_t> pairs = block_pairs(iqs, a, bounds);
    return std::vector<double>(pairs.begin(), pairs.end());
  };
  return c;
}
