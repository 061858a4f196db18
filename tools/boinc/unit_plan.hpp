// The work units of a span of a class: the span cut into contiguous units of about equal
// estimated cost by the class cost model, each with its estimated and its largest allowed
// floating-point work for the BOINC server (rsc_fpops_est, rsc_fpops_bound).
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "app/boinc/work_unit.hpp"

struct PlannedUnit {
  WorkUnit unit;
  double seconds = 0;      // estimated single-thread seconds of the search, start-up included
  double fpops_est = 0;    // seconds times the reference speed
  double fpops_bound = 0;  // the estimate times the bound factor: a task past it is ended
};

// The reference speed by which seconds become floating-point operations: the client divides the
// estimate by its host's measured speed, so only the order of magnitude matters.
inline constexpr double reference_flops = 4e9;
// A task's fixed cost besides its ranges: the iq list, the prime and rough tables.
inline constexpr double task_start_seconds = 5;
// How far past its estimate a task may run before the client ends it.
inline constexpr double fpops_bound_factor = 50;

// The ranges first ... last of the D-digit class (within its last range) cut into at most
// `units` contiguous units (fewer when the span has fewer ranges), each ending where the
// estimated cost so far reaches the next equal share. iqs: the class's iq values, ascending.
std::vector<PlannedUnit> plan_units(int32_t digits, uint64_t first, uint64_t last, uint64_t units,
                                    std::span<const uint64_t> iqs);
