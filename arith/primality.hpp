// Strong probable-prime tests and an exact primality decision for 64-bit numbers.
#pragma once
#include <cstdint>

// The least composite that is a strong probable prime to all of the bases 2, 3, 5, 7, 11.
inline constexpr uint64_t five_base_pseudoprime_floor = 2152302898747ULL;

// n is a strong probable prime to base a. Domain: n >= 2.
bool is_sprp(uint64_t a, uint64_t n);

// is_sprp for the bases 2, 3, 5, 7 and 11 in this order, stopping at the first failure.
// A probable-prime test: composites from 2,152,302,898,747 upwards can pass.
bool is_probable_prime(uint64_t n);

// Exact answer for an n >= 2 that has already passed the five bases: n is prime.
// Costs nothing below 2,152,302,898,747; above it, further strong bases proven sufficient below 2^64.
bool confirm_prime(uint64_t n);

// Exact primality for every n < 2^64 (the five bases followed by confirm_prime).
bool is_prime_exact(uint64_t n);
