// The start-up check of a kernel set: before a search, the chosen set answers a fixed table of
// numbers (every size to 2^63, primes, prime powers, squares of primes near 2^50, 2^52 and 2^63,
// products of two and three primes, Carmichael numbers, strong pseudoprimes) in each of its
// kernel families, and the answers are compared with the scalar set's. It guards against a
// processor or a compiler that gets a kernel wrong where no test has run; it takes milliseconds.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "arith/kernel_set.hpp"

// The numbers of the check, ascending; each below 2^63 with sigma below 2^64.
std::span<const uint64_t> kernel_check_numbers();

// "" when the set gives the scalar set's answers on every number of the table: the divisor sums
// (sigma_fast and its trial-division half), both halves of Baillie-PSW in lanes on the odd
// numbers, and the rho lanes' results on the rough composites below the set's rho bound, under
// the same calls. Otherwise the first disagreement, as "sigma(n)", "the base-2 strong test of n",
// "the strong Lucas test of n", "the rho walks of n" (a different result), "the rho walks"
// (different walk values) or "the elliptic curves of n" (the curve lanes' values against the
// curves one at a time, on the odd numbers from 2^20 below the set's curve bound).
std::string kernel_check_fault(const KernelSet& kernels);
