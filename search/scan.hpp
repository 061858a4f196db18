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

// sigma(x) for x >= 2: trial division by the first 200 primes, then sigma_cofactor (the fast
// path: sigma_fast with sigma_cofactor for the rough rest).
uint64_t sigma_scan(uint64_t x);

// The too-long line of the pair of n: "<n> produces too long sequence" on the console, then in
// the cycles file.
void report_too_long(uint64_t n, RangeOutput& out);

// How the following of a pair's sequence ended.
enum class FollowEnd : uint8_t {
  returned_to_n,       // a cycle through n, reported
  too_long,            // step_limit terms without an end; the too-long line was written
  cycle_avoiding_n,    // the current term came back to the checkpoint
  term_at_least_t,     // t is not the maximum of the orbit
  term_at_most_floor,  // a term fell to 10^10 or below
};

// The terms after t of a pair's sequence from x2 = s(t) (10^10 < x2 < t), while they stay in
// (10^10, t): a return to n goes to report_cycle, and a sequence still going at step step_limit
// writes "<n> produces too long sequence" to the console and the cycles file. The scan passes a
// step_limit of 1,024; it must be a power of two, at least 2.
FollowEnd follow_sequence(uint64_t n, uint64_t t, uint64_t x2, int32_t step_limit, RangeOutput& out,
                          ScanStats* stats = nullptr);

// Scans the window w against the iq list; lines go to out. stats may be null.
void scan_window(const Window& w, RangeOutput& out, ScanStats* stats = nullptr);
