// The path one call of sigma_rho takes, for the tests that must show which branch produced a
// divisor sum: an internal seam of arith/divisor_sum.cpp that the search never uses.
#pragma once
#include <cstdint>

// What one call of sigma_rho did at its own level (its recursive calls on the rest are not
// recorded). For tests that must show which branch produced a divisor sum.
struct rho_trace {
  bool below_threshold = false;    // answered n + 1 with no primality test
  bool passed_five_bases = false;  // n passed is_sprp for 2, 3, 5, 7 and 11
  bool taken_as_prime = false;     // answered n + 1 (below the threshold, or tested prime)
  int stage = 0;                   // the rho stage (1, 2, ...) whose gcd exceeded 1
  bool at_stage_end = false;       // that gcd was the one at the stage end, not after 20 steps
  bool replayed = false;           // the gcd was n, so the steps were replayed from ys
  uint64_t factor = 0;             // the divisor g the search settled on (n when the replay gave n)
  bool factor_taken_as_prime = false;  // g was removed with the prime-power step
  uint64_t finish_from = 0;        // first divisor of the trial-division finish: 1229, 1225 or 0
};

// sigma_rho(n), recording its path in *trace. The same computation as sigma_rho.
uint64_t sigma_rho_traced(uint64_t n, rho_trace* trace);
