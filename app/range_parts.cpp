// The planner of a run's work in whole ranges and parts, the search of a part, and the assembly
// of a range's parts into its block.
#include "app/range_parts.hpp"

#include <algorithm>

#include "app/worklog_lines.hpp"

namespace {

// A part's estimated seconds are at least this many times a range's fixed cost (the sieve and
// the pass over the window, which a part pays in full when its window is sieved for it).
constexpr double min_part_ranges = 25;
// A part of a range being cut holds about the work left per thread over this.
constexpr double parts_per_thread = 2;

}  // namespace

void compute_part(const SearchConfig& config, Window& w, const RangePart& part, bool window_holds_range,
                  PartBlock& block) {
  block.part = part;
  block.started = current_timestamp_prefix();
  block.ms = search_range_part(config, w, part, block.out, window_holds_range);
}

void compute_work(const SearchConfig& config, compute_range_fn compute, WorkerWindow& w, PartBlock& block) {
  const uint64_t a = block.part.range;
  if (!w.window) w.window = std::make_unique<Window>();
  if (block.part.whole()) {
    w.holds.reset();
    compute(config, *w.window, a, block.out);
    if (compute == compute_range) w.holds = a;
    return;
  }
  const bool holds = w.holds == a;
  w.holds.reset();
  compute_part(config, *w.window, block.part, holds, block);
  w.holds = a;
}

PartPlanner::PartPlanner(uint64_t first, uint64_t last, int32_t threads, const SearchConfig& config, bool may_split)
    : next_range_(first),
      last_(last),
      more_(first <= last),
      threads_(std::max(threads, 1)),
      may_split_(may_split && threads > 1 && config.iq_list != nullptr),
      slice_(config.slice) {
  if (!may_split_ || !more_) return;
  work_ = work_estimate_of(config);
  work_left_ = work_->of(first, last);
  min_part_ = min_part_ranges * work_->seconds_per_range();
  // A --slice run (one range): only the slice's share is to do.
  if (!slice_.whole()) {
    fill_cost_before(first, work_left_);
    work_left_ = cost_before_[static_cast<size_t>(slice_.end_block)] - cost_before_[static_cast<size_t>(slice_.first_block)];
  }
}

void PartPlanner::fill_cost_before(uint64_t a, double cost) {
  // The estimated seconds before each block: the range's fixed cost spread evenly, the rest by
  // the blocks' estimated pairs, weighed by their cost.
  const std::vector<double> pairs = work_->block_weights(a);
  double total_pairs = 0;
  for (const double p : pairs) total_pairs += p;
  const double fixed = std::min(work_->seconds_per_range(), cost);
  cost_before_.assign(range_blocks + 1, 0.0);
  for (int32_t b = 0; b < range_blocks; ++b) {
    const double share = total_pairs > 0 ? pairs[static_cast<size_t>(b)] / total_pairs : 1.0 / range_blocks;
    cost_before_[static_cast<size_t>(b) + 1] = cost_before_[static_cast<size_t>(b)] + fixed / range_blocks +
                                               (cost - fixed) * share;
  }
}

std::optional<RangePart> PartPlanner::next() {
  if (cutting_) return next_part();
  if (!more_) return std::nullopt;
  const uint64_t a = next_range_;
  if (a == last_) {
    more_ = false;
  } else {
    ++next_range_;
  }
  // The whole range's token stands for the run's blocks of it: all, or a --slice run's slice.
  if (!may_split_) return range_part(a, 0, range_blocks);
  const double range_cost = work_->of(a, a);
  double cost = range_cost;
  if (!slice_.whole()) {
    cost = cost_before_[static_cast<size_t>(slice_.end_block)] - cost_before_[static_cast<size_t>(slice_.first_block)];
  }
  const uint64_t ranges_left = last_ - a + 1;
  const bool heavy = cost * threads_ > work_left_ || ranges_left < static_cast<uint64_t>(threads_);
  if (!heavy || cost < 2 * min_part_) {
    work_left_ -= cost;
    return range_part(a, 0, range_blocks);
  }
  if (slice_.whole()) fill_cost_before(a, range_cost);
  cutting_ = true;
  cut_range_ = a;
  cut_at_ = slice_.first_block;
  return next_part();
}

RangePart PartPlanner::next_part() {
  const double target = std::max(min_part_, work_left_ / (parts_per_thread * threads_));
  const double from = cost_before_[static_cast<size_t>(cut_at_)];
  const int32_t last_end = slice_.end_block;  // range_blocks but in a --slice run
  const double range_cost = cost_before_[static_cast<size_t>(last_end)];
  // The first block end whose part reaches the target; the rest of the range when what would be
  // left is below a part's least cost.
  int32_t end = static_cast<int32_t>(
      std::lower_bound(cost_before_.begin() + cut_at_ + 1, cost_before_.begin() + last_end + 1, from + target) -
      cost_before_.begin());
  end = std::clamp(end, cut_at_ + 1, last_end);
  if (range_cost - cost_before_[static_cast<size_t>(end)] < min_part_) end = last_end;
  const RangePart part = range_part(cut_range_, cut_at_, end);
  work_left_ -= cost_before_[static_cast<size_t>(end)] - from;
  cut_at_ = end;
  if (end == last_end) cutting_ = false;
  return part;
}

std::optional<std::pair<uint64_t, RangeOutput>> PartAssembly::add(PartBlock&& block) {
  const uint64_t a = block.part.range;
  if (block.part.whole()) return std::make_pair(a, std::move(block.out));
  Parts& parts = ranges_[a];
  parts.blocks += block.part.end_block - block.part.first_block;
  const int32_t first = block.part.first_block;
  parts.by_first.emplace(first, std::move(block));
  if (parts.blocks < config_.slice.end_block - config_.slice.first_block) return std::nullopt;
  RangeOutput out;
  emit_range_start(parts.by_first.begin()->second.started, a, out, config_.slice);
  uint32_t ms = 0;
  for (auto& [b, p] : parts.by_first) {
    for (auto& line : p.out.lines) out.lines.push_back(std::move(line));
    out.cycles += p.out.cycles;
    out.digest += p.out.digest;
    ms += p.ms;
  }
  emit_range_end(config_, a, ms, out);
  ranges_.erase(a);
  return std::make_pair(a, std::move(out));
}
