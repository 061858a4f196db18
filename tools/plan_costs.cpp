// The plan's costs: the model for spans, the blocks' estimated costs for slices.
#include "tools/plan_costs.hpp"

PlanCosts class_plan_costs(const WorkEstimate& model) {
  PlanCosts c;
  c.span_seconds = [&model](uint64_t first, uint64_t last) { return model.of(first, last); };
  c.block_weights = [&model](uint64_t a) { return model.block_weights(a); };
  return c;
}
