// The costs valdrin-plan cuts a class by: whole spans from the class cost model (the status
// line's work estimate, app/work_estimate.hpp), and a heavy range's blocks weighted by their
// estimated pairs at their cost (WorkEstimate::block_weights, as the run's own parts are cut),
// since the cost of a range is nearly all in its pairs.
#pragma once
#include "app/work_estimate.hpp"
#include "tools/plan_units.hpp"

// The costs of a plan: span seconds and block weights from model, which must outlive the result.
PlanCosts class_plan_costs(const WorkEstimate& model);
