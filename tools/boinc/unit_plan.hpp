// The work units of a BOINC project: a span of a class cut by valdrin-plan's cutting
// (tools/plan_units, whole ranges or slices of a heavy range, of about equal estimated cost by
// the class cost model), or the lines valdrin-plan printed read back, each unit with its
// estimated and its largest allowed floating-point work for the BOINC server (rsc_fpops_est,
// rsc_fpops_bound).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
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

// The ranges first ... last of the D-digit class (within its last range) cut into exactly
// `units` units as valdrin-plan --units cuts them (1 <= units <= most_plan_units(first, last)).
std::vector<PlannedUnit> plan_units(int32_t digits, uint64_t first, uint64_t last, uint64_t units);

// The units of the lines of valdrin-plan's output (one valdrin command line a line, "valdrin
// --digits D [--slice F-E] A B", read as valdrin reads its own command line; lines of several
// classes may follow one another), each priced by its class's cost model. Refused, with the
// line's number and why in fault: a line that valdrin would refuse, one with an option besides
// --digits and --slice or without both range numbers, a unit given twice, an empty plan.
bool plan_units_from_lines(std::string_view text, std::vector<PlannedUnit>& plan, std::string& fault);
