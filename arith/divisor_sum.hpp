// Divisor sums by factorisation: trial division by the first 200 primes, then Pollard-Brent rho.
#pragma once
#include <cstdint>

// sigma(n) for n >= 1, exact for every n below 10^18. Needs build_prime_table().
uint64_t sigma_trial(uint64_t n);

// sigma(n) for n >= 2 without a prime factor up to 1223. Exact.
uint64_t sigma_rho(uint64_t n);

// The rho search of sigma_rho from its set-up on, for a composite n without a prime factor up to
// 1223: Brent stages, batched gcd, replay, and both trial-division finishes. The rest of n left
// after a prime factor is removed goes to rest_sigma. sigma_rho passes itself; sigma_cofactor
// passes itself.
uint64_t sigma_rho_split(uint64_t n, uint64_t (*rest_sigma)(uint64_t));
