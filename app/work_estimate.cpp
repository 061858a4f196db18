// The class cost model for any class, and the time left at the rate so far.
#include "app/work_estimate.hpp"

#include "search/iq_list_arrays.hpp"
#include "search/range_part.hpp"

WorkEstimate::WorkEstimate(std::span<const uint64_t> iqs, const DigitClass& bounds)
    : iqs_(iqs), bounds_(bounds), seconds_per_range_(fifteen_digit_cost.seconds_per_range) {
  if (const RangeCostModel* own = class_cost_model(bounds.digits)) {
    pieces_.assign(own->pieces.begin(), own->pieces.end());
    own_iqs_.assign(own->own_iqs.begin(), own->own_iqs.end());
    own_iq_factors_.assign(own->own_iq_factors.begin(), own->own_iq_factors.end());
    seconds_per_range_ = own->seconds_per_range;
    q_costs_.assign(own->q_costs.begin(), own->q_costs.end());
    return;
  }
  // The 15-digit model scaled: 10^(15 - D) for a smaller class, 10^(D - 15) for a larger one.
  constexpr int32_t model_digits = 15;  // the class fifteen_digit_cost was measured on
  uint64_t scale = 1;
  for (int32_t d = bounds.digits; d < model_digits; ++d) scale *= 10;
  uint64_t grow = 1;
  for (int32_t d = model_digits; d < bounds.digits; ++d) grow *= 10;
  // The pieces of all iq together: the 15-digit class's own iq cost what they cost there, not
  // in this class (an iq's pairs are smaller or larger numbers here), so they are not priced alone.
  for (const CostPiece& p : fifteen_digit_cost.all_iq_pieces) {
    const uint64_t first = p.first_range / scale * grow;
    // Pieces that fall on one range of a smaller class: the last of them holds from there.
    if (!pieces_.empty() && pieces_.back().first_range == first) pieces_.pop_back();
    pieces_.push_back({first, p.seconds_per_pair});
  }
}

double WorkEstimate::of(uint64_t first, uint64_t last) const {
  const RangeCostModel model{
      .pieces = pieces_, .seconds_per_range = seconds_per_range_, .own_iqs = own_iqs_, .own_iq_factors = own_iq_factors_};
  return estimated_seconds(model, iqs_, first, last, bounds_);
}

std::vector<double> WorkEstimate::block_weights(uint64_t a) const {
  return estimated_block_pairs(iqs_, a, bounds_, q_costs_);
}

std::optional<WorkEstimate> work_estimate_of(const SearchConfig& config) {
  if (config.iq_list == nullptr) return std::nullopt;
  const IqList& list = *config.iq_list;
  return WorkEstimate({list.iq_values.get(), static_cast<size_t>(list.iq_count)}, config.bounds);
}

double time_left_at_rate(double seconds, double done, double total) {
  if (done <= 0 || seconds <= 0) return -1;
  return seconds * (total - done) / done;
}
