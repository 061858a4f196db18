// Divisor sums of rough cofactors: from the rough table up to its maximal element, by a
// primality test and factor search above it. Two forms with the same results: the plain one (the
// reference algorithms) and the fast one.
#pragma once
#include <cstdint>

#include "arith/rest_sigma.hpp"
#include "rough/rough_table.hpp"

// Bisection strictly between lo and hi for v in t.rough_numbers: its rough_sums entry, or v + 1
// when v is not met.
uint32_t rough_table_find(const RoughTable& t, int32_t lo, int32_t hi, uint32_t v);

// sigma(a) for a = 1 or a < 2^63 without a prime factor up to 1223. Exact. Plain: the table by
// bisection; above it the five-base test (confirmed exactly from 2,152,302,898,747 on) and the
// rho search, whose rests come back here.
uint64_t sigma_cofactor(const RoughTable& t, uint64_t a);

// The same on the fast path: the table through its bucket index; above it Baillie-PSW and the rho
// or elliptic-curve split, every part coming back here.
uint64_t sigma_cofactor_fast(const RoughTable& t, uint64_t a);

// The two as the hooks of the divisor sums (divisor_sum_fast.hpp, divisor_sum.hpp), answering from t.
inline RestSigma cofactor_sum(const RoughTable& t) { return rest_sigma_of<RoughTable, sigma_cofactor>(t); }
inline RestSigma cofactor_sum_fast(const RoughTable& t) { return rest_sigma_of<RoughTable, sigma_cofactor_fast>(t); }
