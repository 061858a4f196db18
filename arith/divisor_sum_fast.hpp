// Fast exact divisor sums: trial division by the first 200 primes with multiply-by-inverse
// divisibility tests, then the rough rest split by find_factor and recognised by is_prime_fast.
// Every result equals sigma_trial's for the same argument, with every kernel set (the trial
// division takes the set's small_prime_mask, kernel_set.hpp).
#pragma once
#include <cstdint>

#include "arith/rest_sigma.hpp"

struct KernelSet;

// rest_sigma below: the divisor sum of a rough number (1, or without a prime factor up to 1223),
// through which the caller answers parts of a number, typically from a precomputed table for
// small parts. It must return sigma(a) exactly for every rough a it is given. It may call
// sigma_rough_fast again: sigma_rough_fast never passes its own argument to it, only proper
// divisors. An empty hook means sigma_rough_fast itself.

// sigma(n) for n = 1 or a rough n < 2^63 (no prime factor up to 1223). Exact.
// A prime (recognised by is_prime_fast; every rough n below 1223^2 is 1 or prime) gives n + 1.
// A composite is split by find_factor into coprime parts; each part goes to rest_sigma, or, when
// rest_sigma is empty, to sigma_rough_fast itself. When a split does not give coprime parts (a
// prime above 1223 divides n more than once), n is factored into primes completely instead and its
// prime powers are summed directly, without rest_sigma.
uint64_t sigma_rough_fast(uint64_t n, RestSigma rest_sigma);

// sigma(n) for 1 <= n < 2^63 (every n up to 10^18). Exact.
// Trial division by the first 200 primes, ended early only when the rest reaches 1. A rest above
// 1 (rough) goes to rest_sigma, or, when rest_sigma is empty, to sigma_rough_fast(rest, {}).
uint64_t sigma_fast(const KernelSet& kernels, uint64_t n, RestSigma rest_sigma);

// How sigma_fast_bounded ended.
enum class SigmaExit : uint8_t {
  exact,           // *sigma = sigma(n)
  abundant_part,   // the primes removed so far form an abundant part (only with abundance_exit)
  at_least_limit,  // a lower bound proves sigma(n) >= limit; *sigma untouched
};

// sigma(n) with early exits, for 2 <= n with 7n < 2^63 (every n up to 10^18; sigma(n) < 7n there).
// The primes 2 to 1223 are removed in ascending order; after each prime power, with d the divisor
// sum of the part w removed so far and v the rest (n = w v, gcd(w, v) = 1):
// - with abundance_exit, d > 2w ends it with abundant_part (w is abundant, so n is abundant
//   too): exactly where the reference scan drops the pair at its abundance exit;
// - d (v + 1) >= limit proves sigma(n) >= limit, since sigma(n) = d sigma(v) >= d (v + 1) for
//   v > 1. Without abundance_exit that ends it with at_least_limit; with it, the trial division
//   goes on (a later prime may still give abundant_part) and the rough rest is skipped.
// The bound is also tested before the first odd prime, so the last test made covers the rough
// rest just before it would go to rest_sigma. Otherwise the result is exact, and sigma(n) may
// still be >= limit: the caller compares.
SigmaExit sigma_fast_bounded(const KernelSet& kernels, uint64_t n, uint64_t limit, bool abundance_exit,
                             RestSigma rest_sigma, uint64_t* sigma);

// The trial-division half of sigma_fast_bounded, with the same exits: when it returns exact,
// sigma(n) = *small_sigma * sigma(*rest), where *rest is 1 or rough (no prime factor up to 1223)
// and coprime to the part removed. The rough rest is left to the caller.
SigmaExit sigma_small_part_bounded(const KernelSet& kernels, uint64_t n, uint64_t limit, bool abundance_exit,
                                   uint64_t* small_sigma, uint64_t* rest);
