// Cutting a span of ranges into work units of about equal estimated cost, for valdrin-plan: each
// unit is either whole ranges first ... last, or a slice of one range (a run of the blocks of 100
// window entries of its window), so that every pair of the span lies in exactly one unit. The
// costs come from outside (the class cost model and the pairs of each block), so the cutting can
// be tested on costs of its own.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "search/range_slice.hpp"

// Blocks of 100 window entries in a range (the grid of the progress lines and of a slice).
inline constexpr int32_t plan_range_blocks = slice_range_blocks;

// One unit: ranges first ... last whole, or (first == last) blocks first_block ... end_block - 1
// of range first.
struct PlanUnit {
  uint64_t first = 0;
  uint64_t last = 0;
  int32_t first_block = 0;
  int32_t end_block = plan_range_blocks;
  double seconds = 0;  // estimated single-thread seconds

  bool slice() const { return first_block != 0 || end_block != plan_range_blocks; }
  bool operator==(const PlanUnit& o) const {
    return first == o.first && last == o.last && first_block == o.first_block && end_block == o.end_block;
  }
};

// The costs a plan is cut by.
struct PlanCosts {
  // Estimated seconds of whole ranges first ... last (first <= last); additive over adjacent spans.
  std::function<double(uint64_t first, uint64_t last)> span_seconds;
  // The weights of range a's blocks (plan_range_blocks values, not all 0 unless the range holds
  // no work): a slice costs its share of the range's weight times the range's seconds.
  std::function<std::vector<double>(uint64_t a)> block_weights;
};

// The most units a span of ranges can be cut into: every block of every range on its own.
uint64_t most_plan_units(uint64_t first, uint64_t last);

// Exactly units units (1 <= units <= most_plan_units) covering ranges first ... last in
// ascending order, of about equal estimated cost: a range far above the average unit is sliced
// into the number of slices nearest to its share, lighter ranges are grouped into spans whose
// cost is nearest to the average, and the count is brought to units by moving the average and
// then splitting the largest unit or joining the smallest neighbours; of the targets near the
// average, the one whose units stray least from their median.
std::vector<PlanUnit> cut_plan(const PlanCosts& costs, uint64_t first, uint64_t last, uint64_t units);

// The estimated seconds of one unit by the costs: a span's seconds, or a slice's share of its
// range's block weights times the range's seconds (as cut_plan prices the slices it cuts), for
// a unit that comes from elsewhere (a plan read back).
double plan_unit_seconds(const PlanCosts& costs, const PlanUnit& unit);

// The blocks of k equal-weight slices of a range with the given block weights: k + 1 ascending
// block numbers from 0 to plan_range_blocks, each slice at least one block (1 <= k <= blocks).
std::vector<int32_t> slice_cuts(const std::vector<double>& weights, int32_t k);
