// Divisor sums of 53-smooth numbers, for checking the sums in the iq list as it is read.
// Division by an odd prime p is a multiplication by its inverse modulo 2^64: p divides n exactly
// when n * p^-1 mod 2^64 is at most (2^64 - 1) / p, and that product is then n / p.
#include <array>

#include "app/iq_list.hpp"

namespace {

struct OddPrimeDivisor {
  uint64_t prime;
  uint64_t inverse;  // prime^-1 mod 2^64
  uint64_t limit;    // (2^64 - 1) / prime
};

constexpr uint64_t inverse_mod_2_64(uint64_t p) {
  uint64_t x = p;  // correct to 3 bits for odd p; each Newton step doubles the bits
  for (int i = 0; i < 5; ++i) x *= 2 - p * x;
  return x;
}

constexpr std::array<uint64_t, 15> odd_primes_to_53 = {3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53};

constexpr std::array<OddPrimeDivisor, 15> make_divisors() {
  std::array<OddPrimeDivisor, 15> d{};
  for (size_t i = 0; i < d.size(); ++i) {
    const uint64_t p = odd_primes_to_53[i];
    d[i] = {p, inverse_mod_2_64(p), UINT64_MAX / p};
  }
  return d;
}

constexpr std::array<OddPrimeDivisor, 15> odd_divisors = make_divisors();
static_assert(odd_divisors[14].prime * odd_divisors[14].inverse == 1);

}  // namespace

bool smooth_sigma(uint64_t n, unsigned __int128& sigma) {
  using u128 = unsigned __int128;
  const int twos = __builtin_ctzll(n);  // n >= 1
  n >>= twos;
  sigma = (static_cast<u128>(1) << (twos + 1)) - 1;
  // Which odd primes divide n: 15 independent tests without branches, so that the loop below
  // runs only over the primes present (the pattern of factors is different for every iq).
  uint32_t present = 0;
  for (size_t i = 0; i < odd_divisors.size(); ++i) {
    present |= static_cast<uint32_t>(n * odd_divisors[i].inverse <= odd_divisors[i].limit) << i;
  }
  for (; present != 0; present &= present - 1) {
    const OddPrimeDivisor& d = odd_divisors[static_cast<size_t>(__builtin_ctz(present))];
    // power divides the original n, so it fits in 64 bits; term = 1 + p + ... + p^e may not.
    // Every partial product of sigma is at most sigma of the original n, far below 2^128.
    uint64_t power = 1;
    u128 term = 1;
    do {
      n *= d.inverse;
      power *= d.prime;
      term += power;
    } while (n * d.inverse <= d.limit);
    sigma *= term;
  }
  return n == 1;
}
