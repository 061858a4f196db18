// The plan's costs: the model for spans, the blocks' estimated pairs for slices.
#include "tools/plan_costs.hpp"

#include "search/range_part.hpp"

PlanCosts class_plan_costs(const WorkEstimate& model, std::span<const uint64_t> iqs, const DigitClass& bounds) {
  PlanCosts c;
  c.span_seconds = [&model](uint64_t first, uint64_t last) { return model.of(first, last); };
  c.block_weights = [iqs, bounds](uint64_t a) { return estimated_block_pairs(iqs, a, bounds); };
  return c;
}
