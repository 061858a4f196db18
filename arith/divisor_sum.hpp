// Divisor sums by factorisation: trial division by the first 200 primes, then Pollard-Brent rho.
#pragma once
#include <cstdint>

#include "arith/rest_sigma.hpp"

// Removes every factor p from n (p divides n on entry): power becomes p^e, the result is
// 1 + p + ... + p^e.
inline uint64_t remove_prime_power(uint64_t& n, uint64_t p, uint64_t& power) {
  n /= p;
  power = p;
  uint64_t s = p + 1;
  while (n % p == 0) {
    n /= p;
    power *= p;
    s = s * p + 1;
  }
  return s;
}

// sigma(n) for n >= 1, exact for every n below 10^18.
uint64_t sigma_trial(uint64_t n);

// sigma(n) for n >= 2 without a prime factor up to 1223. Exact.
uint64_t sigma_rho(uint64_t n);

// The rho search of sigma_rho from its set-up on, for a composite n without a prime factor up to
// 1223: Brent stages, batched gcd, replay, and both trial-division finishes. The rest of n left
// after a prime factor is removed goes to rest_sigma. sigma_rho passes itself; sigma_cofactor
// passes itself.
uint64_t sigma_rho_split(uint64_t n, RestSigma rest_sigma);

// n, a divisor of a number without a prime factor up to 1223, is prime. Exact: below
// small_prime_threshold without a test, above it the five bases, confirmed from
// 2,152,302,898,747 on. The decision sigma_rho and sigma_cofactor make for a whole number
// and for a factor found by the rho search.
bool rough_is_prime(uint64_t n);
