// Divisor sums of 53-smooth numbers, for checking the sums in the iq list as it is read.
// Division by an odd prime p is a multiplication by its inverse modulo 2^64 (the table of
// small_prime_inverses.hpp): p divides n exactly when n * p^-1 mod 2^64 is at most
// (2^64 - 1) / p, and that product is then n / p.
#include "app/iq_list_sigma.hpp"

#include <cstddef>

#include "arith/small_prime_inverses.hpp"
#include "arith/small_primes.hpp"

bool smooth_sigma(uint64_t n, unsigned __int128& sigma) {
  using u128 = unsigned __int128;
  const int twos = __builtin_ctzll(n);  // n >= 1
  n >>= twos;
  sigma = (static_cast<u128>(1) << (twos + 1)) - 1;
  // Which odd primes divide n: 15 independent tests without branches, so that the loop below
  // runs only over the primes present (the pattern of factors is different for every iq).
  uint32_t present = 0;
  for (int32_t i = 1; i < rejecting_prime_count; ++i) {
    const PrimeInverse& d = small_prime_inverses[i];
    present |= static_cast<uint32_t>(n * d.inverse <= d.max_quotient) << i;
  }
  for (; present != 0; present &= present - 1) {
    const PrimeInverse& d = small_prime_inverses[static_cast<size_t>(__builtin_ctz(present))];
    // power divides the original n, so it fits in 64 bits; term = 1 + p + ... + p^e may not.
    // Every partial product of sigma is at most sigma of the original n, far below 2^128.
    uint64_t power = 1;
    u128 term = 1;
    do {
      n *= d.inverse;
      power *= d.p;
      term += power;
    } while (n * d.inverse <= d.max_quotient);
    sigma *= term;
  }
  return n == 1;
}
