// Divisor sums of rough cofactors: from the rough table up to its maximal element, by a
// primality test and factor search above it.
#pragma once
#include <cstdint>

// Bisection strictly between lo and hi for v in rough_numbers: its rough_sums entry, or v + 1 when
// v is not met.
uint32_t rough_table_find(int32_t lo, int32_t hi, uint32_t v);

// sigma(a) for a = 1 or a < 2^63 without a prime factor up to 1223. Exact. Needs build_rough_table().
uint64_t sigma_cofactor(uint64_t a);
