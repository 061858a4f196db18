// Exact primality for 64-bit numbers in Montgomery arithmetic: the Baillie-PSW test (a strong
// probable-prime test to base 2, then a strong Lucas probable-prime test with Selfridge's
// parameters). No composite below 2^64 passes both, so the answer is exact for every 64-bit n,
// and most composites are rejected by the first test alone.
#pragma once
#include <cstdint>

#include "arith/montgomery.hpp"

// n is a strong probable prime to base 2. Domain: m set up for an odd n >= 3.
bool strong_test_base2(const MontModulus& m);

// n is a strong Lucas probable prime for P = 1 and Q = (1 - D)/4, where D is the first of
// 5, -7, 9, -11, 13, ... with Jacobi symbol (D/n) = -1 (Selfridge's method A). Domain: m set up
// for an odd n >= 3. Every prime gives true; a perfect square (which has no such D) and an n
// with a proper factor in common with some D tried give false.
bool strong_lucas_test(const MontModulus& m);

// The start of strong_lucas_test: whether n is decided before the ladder (a perfect square, or
// n with a factor in common with some D tried, is composite; n = |D| is prime), else the D of
// Selfridge's method A in *D.
enum class LucasStart : uint8_t { composite, prime, ladder };
LucasStart lucas_parameter(uint64_t n, int64_t* D);

// Exact primality for every n < 2^64: false for 0 and 1.
bool is_prime_fast(uint64_t n);
