// The work of a run's ranges by the class cost model (search/range_cost.hpp), for the status
// line's time left: ranges differ in cost by orders of magnitude (range 10 holds thousands of
// times the pairs of range 10,000,000), so the time left is the time so far scaled by the work
// left over the work done, not by the count of ranges left.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "search/range_cost.hpp"
#include "search/search_config.hpp"

class WorkEstimate {
 public:
  // The model of the class of bounds for the ascending iq values iqs (which must outlive it):
  // the class's own measured model (class_cost_model) where it has one, otherwise the 15-digit
  // model with its pieces moved to the ranges 10^(D-15) times theirs, where the same smallest iq
  // leave the list's admissible part. Only the ratios of the costs matter, the rate measured so
  // far sets the scale.
  WorkEstimate(std::span<const uint64_t> iqs, const DigitClass& bounds);

  // The estimated single-thread seconds of ranges first ... last (0 when first > last).
  double of(uint64_t first, uint64_t last) const;

  // The estimated cost of each block of range a (search/range_part.hpp, range_blocks values), in
  // proportion only: its pairs weighed by the model's q_costs. For cutting a range into parts.
  std::vector<double> block_weights(uint64_t a) const;

  // The iq values it was made for, and its seconds per range (the fixed cost of any range).
  std::span<const uint64_t> iqs() const { return iqs_; }
  double seconds_per_range() const { return seconds_per_range_; }

 private:
  std::span<const uint64_t> iqs_;
  DigitClass bounds_;
  std::vector<CostPiece> pieces_;
  std::vector<IqCost> own_iqs_;
  std::vector<OwnIqFactor> own_iq_factors_;
  double seconds_per_range_;
  std::vector<QCost> q_costs_;
};

// The estimate for a search of config's class with its iq list; none when it has no list.
std::optional<WorkEstimate> work_estimate_of(const SearchConfig& config);

// The seconds left of a run at the rate so far: seconds * (total - done) / done, with done and
// total in any unit of work (ranges, or estimated seconds). Negative when nothing is done yet.
double time_left_at_rate(double seconds, double done, double total);
