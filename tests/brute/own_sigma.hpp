// Exact divisor sums for the brute-force class check, written apart from the search: its own
// prime list, trial division by multiplication with inverses, Miller-Rabin on its own Montgomery
// arithmetic and Pollard-Brent rho.
#pragma once
#include <cstdint>
#include <vector>

// The odd primes up to limit, by a plain sieve of Eratosthenes.
std::vector<uint32_t> own_odd_primes(uint32_t limit);

// An odd prime with what a division-free divisibility test needs: x is a multiple of p exactly
// when x * inverse (mod 2^64) <= max_quotient, and then that product is x / p.
struct OwnDivisor {
  uint64_t p;
  uint64_t inverse;       // p^-1 mod 2^64
  uint64_t max_quotient;  // (2^64 - 1) div p
  uint64_t cube;          // p^3
};

OwnDivisor own_divisor(uint64_t p);

// True when m is prime; 1 < m < 2^62. Deterministic Miller-Rabin bases for that range.
bool own_is_prime(uint64_t m);

// A factor f of the odd composite m (1 < f < m), m < 2^62, m not a perfect square.
uint64_t own_rho_factor(uint64_t m);

// sigma(x) by trial division up to the cube root of the rest, then the rest (1, a prime or two
// primes) by Miller-Rabin and rho.
class OwnSigma {
 public:
  // For every x from 1 to max_value (at most 2^60).
  explicit OwnSigma(uint64_t max_value);

  // sigma(x) exactly.
  uint64_t sigma(uint64_t x) const { return sigma_below(x, UINT64_MAX); }

  // sigma(x) when it is below cap; otherwise some value >= cap, given as soon as a lower bound
  // of sigma(x) reaches cap (the abundance exit of t is cap = 2t, a following step's t + u).
  uint64_t sigma_below(uint64_t x, uint64_t cap) const;

 private:
  std::vector<OwnDivisor> divisors_;  // the odd primes up to past the cube root of max_value
};
