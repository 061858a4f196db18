// The rough table: the 20,000,000 smallest composites without a prime factor up to 1223, ascending,
// with their divisor sums.
#pragma once
#include <cstdint>

inline constexpr int32_t rough_table_size = 20000000;

extern uint32_t rough_numbers[rough_table_size];
extern uint32_t rough_sums[rough_table_size];

// Fills rough_numbers and rough_sums on up to `threads` threads (at most 8). Needs
// build_prime_table(). The result is the same on every run and for every thread count.
void build_rough_table(int32_t threads);

// The reference construction: segments of 1,000,000 from 1223^2, sieved by the first 200 primes,
// the five-base test on each survivor and sigma_trial on each composite. Fills the first
// `count` entries of numbers/sums (count <= rough_table_size); used to check the fast build.
void build_rough_table_reference(uint32_t* numbers, uint32_t* sums, int64_t count);
