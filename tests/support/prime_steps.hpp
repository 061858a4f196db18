// The primes next to a number, by the fast primality test: for tests that need primes at a limb
// boundary (2^52, 2^63) or of a given size.
#pragma once
#include <cstdint>

#include "arith/primality_fast.hpp"

// The least prime >= n (n odd or even).
inline uint64_t next_prime(uint64_t n) {
  n |= 1;
  while (!is_prime_fast(n)) n += 2;
  return n;
}

// The greatest prime < n.
inline uint64_t prev_prime(uint64_t n) {
  n = (n - 1) | 1;
  while (!is_prime_fast(n)) n -= 2;
  return n;
}
