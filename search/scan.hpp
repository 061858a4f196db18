// The candidate scan: every (iq, q) pair of a sieved window, the factoring of t = s(n), and the
// following of the aliquot sequence from s(t).
#pragma once
#include <cstdint>
#include "search/range_output.hpp"
#include "search/window.hpp"

// Counters for profiling; filled only in a build with VALDRIN_STATS defined.
struct ScanStats {
  uint64_t pairs_examined = 0;    // pairs with iq * q <= 10^15
  uint64_t pairs_fast_pass = 0;   // pairs with n > 10^14 and t >= n
  uint64_t t_factored = 0;        // t whose sigma was computed in full
  uint64_t steps_followed = 0;    // sequence terms computed while following
};

// sigma(x) for x >= 2: trial division by the first 200 primes, then sigma_cofactor.
uint64_t sigma_scan(uint64_t x);

// Scans the window w against the iq list; lines go to out. stats may be null.
void scan_window(const Window& w, RangeOutput& out, ScanStats* stats = nullptr);
