// The costs valdrin-plan cuts a class by: whole spans from the class cost model (the status
// line's work estimate, app/work_estimate.hpp), and a heavy range's blocks weighted by their
// exact pairs, since the cost of a range is nearly all in its pairs.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "app/work_estimate.hpp"
#include "search/digit_class.hpp"
#include "tools/plan_units.hpp"

// The exact pairs of each block of range a: for every q of block b (q = range_start(a) + 100 b
// ... + 100 b + 99) without a prime factor up to 53, the iq of the ascending list iqs with
// bounds.n_floor < iq * q <= bounds.n_ceiling.
std::vector<uint64_t> block_pairs(std::span<const uint64_t> iqs, uint64_t a, const DigitClass& bounds);

// The costs of a plan: span seconds from model, block weights from block_pairs. model and iqs
// must outlive the result.
PlanCosts class_plan_costs(const WorkEstimate& model, std::span<const uint64_t> iqs, const DigitClass& bounds);
