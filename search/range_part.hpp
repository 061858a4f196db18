// A part of a range: a run of blocks of its window, a block being the 100 window entries from one
// progress line's entry to the next. Searching the parts of a range one by one, in any order and
// on any thread or process, gives the lines of the whole range when their lines are put together
// in block order, and its digest when their counts are added, because each window entry and all
// its pairs lie in exactly one part.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "search/range_cost.hpp"
#include "search/range_output.hpp"
#include "search/range_slice.hpp"
#include "search/search_config.hpp"
#include "search/window.hpp"

// Window entries per block: the progress line of entry 100 b (when it is live) is the first of
// block b's lines. The same grid as a --slice run's (search/range_slice.hpp).
inline constexpr int32_t part_block_entries = slice_grid_entries;
inline constexpr int32_t range_blocks = slice_range_blocks;  // 10,000 blocks per range
static_assert(part_block_entries * range_blocks == window_size);

// Blocks first_block ... end_block - 1 of range's window: window entries 100 first_block ...
// 100 end_block - 1, that is q from range_start(range) + 100 first_block on.
struct RangePart {
  uint64_t range = 0;
  int32_t first_block = 0;
  int32_t end_block = range_blocks;

  // The whole range, 0 ... range_blocks.
  bool whole() const { return first_block == 0 && end_block == range_blocks; }
  // 0 <= first_block < end_block <= range_blocks.
  bool valid() const { return 0 <= first_block && first_block < end_block && end_block <= range_blocks; }
  bool operator==(const RangePart&) const = default;
};

// The part of range a made of blocks first ... end - 1.
inline RangePart range_part(uint64_t a, int32_t first, int32_t end) { return {a, first, end}; }

// Searches part (valid) with the window w: sieves w for part.range, unless window_holds_range
// says that w already holds that range sieved with config, then scans its window entries. Their
// progress lines (whose seconds count from the part's own scan start), cycle and too-long lines
// go to out, written through or collected; their counts are added to out.digest and their cycles
// to out.cycles. Returns the milliseconds the sieve and the scan took.
uint32_t search_range_part(const SearchConfig& config, Window& w, const RangePart& part, RangeOutput& out,
                           bool window_holds_range = false);

// The estimated pairs of each block of range a with the ascending iq values iqs (range_blocks
// values): the iq with bounds.n_floor < iq * q <= bounds.n_ceiling for each q below 10,000 without
// a prime factor up to 53; above, where a single q weighs little, those of the block's middle q
// times its 100 entries and the share of live q (live_q_density). With q_costs (a class cost
// model's), each q's pairs are weighed by their relative cost (q_cost_at). For cutting a heavy
// range into parts of about equal cost without sieving it.
std::vector<double> estimated_block_pairs(std::span<const uint64_t> iqs, uint64_t a, const DigitClass& bounds,
                                          std::span<const QCost> q_costs = {});
