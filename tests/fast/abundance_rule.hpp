// The scan's abundance rule as a reference for the tests, sharing nothing with the fast code.
#pragma once
#include <cstdint>

#include "arith/small_primes.hpp"

// The reference rule: the exit happens after the first prime p <= 1223 dividing t at which the
// part of t made of the primes up to p is abundant.
inline bool reference_exits(uint64_t t) {
  uint64_t w = 1, d = 1, v = t;
  for (int i = 0; i < trial_prime_count && v > 1; ++i) {
    const uint64_t p = small_primes[i];
    if (v % p != 0) continue;
    uint64_t pk = 1, s = 1;
    while (v % p == 0) {
      v /= p;
      pk *= p;
      s += pk;
    }
    w *= pk;
    d *= s;
    if (d > 2 * w) return true;
  }
  return false;
}
