// Counters of the scan for profiling, filled only in the statistics build (VALDRIN_STATS).
#pragma once
#include <cstdint>

struct ScanStats {
  uint64_t pairs_examined = 0;    // pairs with iq * q <= n_ceiling
  uint64_t pairs_fast_pass = 0;   // pairs with n > n_floor and t >= n
  uint64_t t_factored = 0;        // t whose sigma was computed in full
  uint64_t steps_followed = 0;    // sequence terms computed while following
};

// Adds k to one counter of stats (which may be null); compiled away unless the statistics build
// (VALDRIN_STATS) is selected. A binary holds the search of one kind only.
inline void count_scan(ScanStats* stats, uint64_t ScanStats::*field, uint64_t k = 1) {
#ifdef VALDRIN_STATS
  if (stats != nullptr) stats->*field += k;
#else
  (void)stats;
  (void)field;
  (void)k;
#endif
}
