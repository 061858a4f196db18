// The factor searches: every result is a proper divisor, on the adversarial classes (prime
// powers, products with one factor near 2^26, three-prime products, numbers at and above 2^60
// where the fully reduced arithmetic is used) and on random rough composites.
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

#include "arith/factor_fast.hpp"
#include "arith/gcd.hpp"
#include "arith/primality.hpp"
#include "arith/test_sizes.hpp"
#include "number_classes.hpp"

namespace {

bool proper_divisor(uint64_t d, uint64_t n) { return d > 1 && d < n && n % d == 0; }

uint64_t prime_near(uint64_t x) {
  while (!is_prime_exact(x)) ++x;
  return x;
}

TEST(GcdBinary, AgreesWithStdGcd) {
  std::mt19937_64 rng(9);
  EXPECT_EQ(gcd_binary(0, 0), 0u);
  EXPECT_EQ(gcd_binary(0, 12), 12u);
  EXPECT_EQ(gcd_binary(12, 0), 12u);
  EXPECT_EQ(gcd_binary(UINT64_MAX, UINT64_MAX - 1), 1u);
  for (int i = 0; i < 100000; ++i) {
    const uint64_t g = rng() >> (i % 64);
    const uint64_t a = (rng() >> (i % 61)) * (i % 3 == 0 ? g : 1), b = rng() >> (i % 59);
    ASSERT_EQ(gcd_binary(a, b), std::gcd(a, b)) << a << " " << b;
  }
}

// Adversarial composites on both sides of 2^60 (lazy and fully reduced arithmetic).
std::vector<uint64_t> hard_composites() {
  std::vector<uint64_t> ns = rough_prime_powers(2000, 10);
  for (uint64_t n : products_2_26_2_32(500, 11)) ns.push_back(n);
  for (uint64_t p : {1229ULL, 1231ULL, 65537ULL, 2097143ULL}) {
    ns.push_back(p * p);
    ns.push_back(p * p * p);
  }
  ns.push_back(2097143ULL * 2097143ULL * 2097143ULL);  // a cube just below 2^63
  ns.push_back(3037000493ULL * 3037000493ULL);          // the largest prime square below 2^63
  std::mt19937_64 rng(12);
  for (int i = 0; i < 300; ++i) {
    // Balanced semiprimes of 40 to 63 bits; three-prime products; one factor just above 1223.
    const int bits = 40 + i % 24;
    const uint64_t p = prime_near((rng() >> (64 - bits / 2)) | (1ULL << (bits / 2 - 1)));
    const uint64_t q = prime_near(((1ULL << (bits - 1)) / p) + rng() % 1000);
    if (static_cast<unsigned __int128>(p) * q < (1ULL << 63)) ns.push_back(p * q);
    const uint64_t a = prime_near(1229 + rng() % 100000), b = prime_near(1229 + rng() % 1000000);
    ns.push_back(a * b * prime_near(1229 + rng() % 10000000));
    ns.push_back(1229 * prime_near((1ULL << 52) + rng() % (1ULL << 50)));
  }
  return ns;
}

TEST(FindFactor, ProperDivisorOfHardComposites) {
  for (uint64_t n : hard_composites()) ASSERT_TRUE(proper_divisor(find_factor(n), n)) << n;
}

TEST(FindFactor, ProperDivisorOfRandomRoughComposites) {
  size_t composites = 0;
  for (uint64_t n : rough_random(scaled(100000), 13)) {
    if (n < 1229ULL * 1229 || is_prime_exact(n)) continue;
    ++composites;
    ASSERT_TRUE(proper_divisor(find_factor(n), n)) << n;
  }
  EXPECT_GT(composites, scaled(100000) / 4);
}

// The searches on their own: a result is 0 or a proper divisor, and on these numbers, whose
// smallest factor has 14 to 27 bits, they find one (with all curves and a generous rho limit).
TEST(FactorSearches, RhoAndEcmFindProperDivisors) {
  std::mt19937_64 rng(14);
  for (int i = 0; i < 400; ++i) {
    const int small_bits = 14 + i % 14, total_bits = 42 + i % 20;
    const uint64_t p = prime_near((rng() >> (64 - small_bits)) | (1ULL << (small_bits - 1)));
    const uint64_t q = prime_near(((1ULL << (total_bits - 1)) / p) + rng() % 100000);
    const uint64_t n = p * q;
    SCOPED_TRACE(n);
    const MontModulus m = mont_setup(n);
    const uint64_t e = ecm_factor(m, 96);
    EXPECT_TRUE(proper_divisor(e, n)) << "ecm gave " << e;
    const uint64_t r = rho_brent_factor(m, m.one, mont_add(m.one, m.one, m), 1ULL << 30);
    EXPECT_TRUE(proper_divisor(r, n)) << "rho gave " << r;
    // With a tiny step limit rho gives up: 0, never a wrong divisor.
    const uint64_t r0 = rho_brent_factor(m, m.one, mont_add(m.one, m.one, m), 2);
    EXPECT_TRUE(r0 == 0 || proper_divisor(r0, n)) << "rho gave " << r0;
  }
}

// Products of two primes just above 1223: both rho cycles are short, so the first gcd often
// gives n and the first stages are replayed step by step. The result is still 0 or a proper
// divisor, and find_factor always gives a proper divisor.
TEST(FactorSearches, RhoReplayOfTheFirstStages) {
  std::vector<uint64_t> ps;
  for (uint64_t p = 1229; p < 1700; p += 2) {
    if (is_prime_exact(p)) ps.push_back(p);
  }
  size_t found = 0;
  for (size_t i = 0; i < ps.size(); ++i) {
    for (size_t j = i; j < ps.size(); ++j) {
      const uint64_t n = ps[i] * ps[j];
      const MontModulus m = mont_setup(n);
      const uint64_t r = rho_brent_factor(m, m.one, mont_add(m.one, m.one, m), 1ULL << 20);
      ASSERT_TRUE(r == 0 || proper_divisor(r, n)) << n << " gave " << r;
      found += r != 0;
      ASSERT_TRUE(proper_divisor(find_factor(n), n)) << n;
    }
  }
  EXPECT_GT(found, ps.size() * ps.size() / 4);
}

}  // namespace
