// The costs valdrin-plan cuts a class by: whole spans from the class cost model (the status
// line's work estimate, app/work_estimate.hpp), and a heavy range's blocks weighted by their
// estimated pairs (search/range_part.hpp, as the run's own parts are cut), since the cost of a
// range is nearly all in its pairs.
#pragma once
#include <span>

#include "app/work_estimate.hpp"
#include "search/digit_class.hpp"
#include "tools/plan_units.hpp"

// The costs of a plan: span seconds from model, block weights from the blocks' estimated pairs.
// model and iqs must outlive the result.
PlanCosts class_plan_costs(const WorkEstimate& model, std::span<const uint64_t> iqs, const DigitClass& bounds);
