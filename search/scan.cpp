// The candidate scan. (placeholder until the search lands)
#include "search/scan.hpp"

uint64_t sigma_scan(uint64_t) { return 0; }
void scan_window(const Window&, RangeOutput&, ScanStats*) {}
