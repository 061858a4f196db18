// Cutting a span into units of equal estimated cost.
#include "tools/boinc/unit_plan.hpp"

#include <algorithm>

#include "app/command_line.hpp"
#include "app/work_estimate.hpp"

std::vector<PlannedUnit> plan_units(int32_t digits, uint64_t first, uint64_t last, uint64_t units,
                                    std::span<const uint64_t> iqs) {
  std::vector<PlannedUnit> plan;
  if (first > last || units == 0) return plan;
  const DigitClass bounds = class_with_last_range(digits);
  const WorkEstimate work(iqs, bounds);
  const uint64_t ranges = last - first + 1;
  units = std::min(units, ranges);
  const double total = work.of(first, last);
  // Unit k ends at the first range where the work so far reaches (k + 1) / units of the total,
  // leaving at least one range for each unit after it.
  uint64_t start = first;
  double done = 0, unit_work = 0;
  for (uint64_t a = first; a <= last; ++a) {
    const double w = work.of(a, a);
    done += w;
    unit_work += w;
    const uint64_t k = plan.size();
    const uint64_t ranges_left = last - a;
    const uint64_t units_left = units - k - 1;
    const bool share_reached = done >= total * static_cast<double>(k + 1) / static_cast<double>(units);
    if (a == last || (units_left > 0 && (share_reached || ranges_left == units_left))) {
      PlannedUnit p;
      p.unit = WorkUnit{digits, start, a};
      p.seconds = unit_work + task_start_seconds;
      p.fpops_est = p.seconds * reference_flops;
      p.fpops_bound = p.fpops_est * fpops_bound_factor;
      plan.push_back(p);
      start = a + 1;
      unit_work = 0;
    }
  }
  return plan;
}
