// Generators of the test number classes, from fixed seeds and the plain arithmetic.
#include "number_classes.hpp"

#include <random>

#include "arith/primality.hpp"

namespace {

// Needs lo < hi, since an empty range would take a remainder by 0. The raw engine output is fixed
// by the C++ standard, so a seed gives the same sample with every library.
uint64_t uniform(std::mt19937_64& rng, uint64_t lo, uint64_t hi) {  // in [lo, hi)
  return lo + rng() % (hi - lo);
}

uint64_t random_prime(std::mt19937_64& rng, uint64_t lo, uint64_t hi) {
  for (;;) {
    const uint64_t p = uniform(rng, lo, hi) | 1;
    // Setting the low bit can lift a draw to hi itself when hi is odd: 6074000998 becomes
    // 6074000999. Such a draw is thrown away, as is a composite.
    if (p < hi && is_prime_exact(p)) return p;
  }
}

// The first 200 primes, 2 to 1223.
const std::vector<uint64_t>& first_200_primes() {
  static const std::vector<uint64_t> ps = [] {
    std::vector<uint64_t> v;
    for (uint64_t p = 2; v.size() < 200; ++p) {
      if (is_prime_exact(p)) v.push_back(p);
    }
    return v;
  }();
  return ps;
}

bool has_small_factor(uint64_t n) {
  for (uint64_t p : first_200_primes()) {
    if (n % p == 0) return true;
  }
  return false;
}

}  // namespace

// n must not be 0, which every prime divides, so the division would never end. Repeated factors go
// too: 2^3 * 3 * 1229 leaves 1229.
uint64_t rough_part(uint64_t n) {
  for (uint64_t p : first_200_primes()) {
    while (n % p == 0) n /= p;
  }
  return n;
}

std::vector<uint64_t> even_16_digit(size_t count, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<uint64_t> out;
  while (out.size() < count) out.push_back(uniform(rng, 1000000000000000ULL, 10000000000000000ULL) & ~1ULL);
  return out;
}

std::vector<uint64_t> mixed_17_digit(size_t count, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<uint64_t> out;
  while (out.size() < count) {
    const uint64_t n = uniform(rng, 10000000000000000ULL, 100000000000000000ULL);
    // Both bounds are even, so neither clearing nor setting the low bit leaves the range.
    out.push_back(out.size() % 2 == 0 ? n & ~1ULL : n | 1);
  }
  return out;
}

std::vector<uint64_t> semiprimes_8_digit(size_t count, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<uint64_t> out;
  while (out.size() < count) out.push_back(random_prime(rng, 10000000, 100000000) * random_prime(rng, 10000000, 100000000));
  return out;
}

std::vector<uint64_t> rough_prime_powers(size_t count, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<uint64_t> out;
  while (out.size() < count) {
    const uint64_t p = random_prime(rng, 1229, 1000000);
    // The cube stays below 10^18, so it fits in 64 bits.
    out.push_back(out.size() % 2 == 0 ? p * p : p * p * p);
  }
  return out;
}

std::vector<uint64_t> products_2_26_2_32(size_t count, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<uint64_t> out;
  while (out.size() < count) {
    const uint64_t p = random_prime(rng, 47453132, 94906266);      // 2^25.5 .. 2^26.5
    const uint64_t q = random_prime(rng, 3037000499, 6074000999);  // 2^31.5 .. 2^32.5
    out.push_back(p * q);
  }
  return out;
}

std::vector<uint64_t> rough_random(size_t count, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<uint64_t> out;
  while (out.size() < count) {
    const int bits = static_cast<int>(uniform(rng, 22, 64));
    // The shift is 1 to 42, never 64, which would be undefined. Setting bit bits - 1 makes the
    // length exact.
    const uint64_t n = (rng() >> (64 - bits)) | (1ULL << (bits - 1)) | 1;
    // Primes are kept as well as composites.
    if (!has_small_factor(n)) out.push_back(n);
  }
  return out;
}

std::vector<uint64_t> strong_pseudoprimes() {
  std::vector<uint64_t> out = {
      2047ULL, 1373653ULL, 25326001ULL, 3215031751ULL, 2152302898747ULL, 3474749660383ULL,
      341550071728321ULL, 3825123056546413051ULL,  // least to the first 1, 2, ..., 11 prime bases
      1093ULL * 1093, 3511ULL * 3511,              // squares of the Wieferich primes (base 2)
  };
  for (uint64_t k = 1;; ++k) {
    const uint64_t a = 6 * k + 1, b = 12 * k + 1, c = 18 * k + 1;
    // The product grows with k, so the first one too large ends the search. It is formed in 128
    // bits because it could overflow 64.
    if (static_cast<unsigned __int128>(a) * b * c >= (static_cast<unsigned __int128>(1) << 63)) break;
    // With all three factors prime, n - 1 = 36k(36k^2 + 11k + 1) is a multiple of 6k, 12k and 18k,
    // which makes n a Carmichael number. k = 1 gives 1729, left out because 2^27 leaves 645, then
    // squares to 1065 and 1 without meeting -1.
    if (is_prime_exact(a) && is_prime_exact(b) && is_prime_exact(c) && is_sprp(2, a * b * c)) out.push_back(a * b * c);
  }
  return out;
}
