// Cycle reports. (placeholder until the search lands)
#include "search/cycle_report.hpp"

int32_t cycles_found = 0;

void report_cycle(uint64_t, uint64_t, RangeOutput&) {}
