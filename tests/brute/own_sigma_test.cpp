// The brute-force check's own divisor sums against a plain divisor sieve and against PARI/GP.
#include <gtest/gtest.h>

#include <random>

#include "own_sigma.hpp"
#include "support/pari_oracle.hpp"

namespace {

// sigma(x) for x <= m by adding every d to its multiples.
std::vector<uint64_t> additive_sigma(uint64_t m) {
  std::vector<uint64_t> s(m + 1, 0);
  for (uint64_t d = 1; d <= m; ++d)
    for (uint64_t k = d; k <= m; k += d) s[k] += d;
  return s;
}

uint64_t next_prime(uint64_t x) {
  while (!own_is_prime(x)) ++x;
  return x;
}

}  // namespace

TEST(OwnSigma, MatchesAdditiveSieveAndItsBounds) {
  constexpr uint64_t m = 300000;
  const std::vector<uint64_t> plain = additive_sigma(m);
  const OwnSigma sums(m);
  for (uint64_t x = 1; x <= m; ++x) {
    ASSERT_EQ(sums.sigma(x), plain[x]) << "x = " << x;
    // The capped form: exact below the cap, at least the cap otherwise.
    for (const uint64_t cap : {2 * x, plain[x], plain[x] + 1}) {
      const uint64_t s = sums.sigma_below(x, cap);
      if (plain[x] < cap) ASSERT_EQ(s, plain[x]) << "x = " << x << ", cap " << cap;
      else ASSERT_GE(s, cap) << "x = " << x << ", cap " << cap;
    }
  }
}

// Numbers of every shape the rest after trial division can have (a prime, a prime square, two
// primes just above the cube root, two far apart), random numbers, and the top of the domain.
TEST(OwnSigma, MatchesPari) {
  std::vector<uint64_t> xs;
  std::mt19937_64 rng(15);
  for (const uint64_t top : {uint64_t{1} << 24, uint64_t{5000000000000}, uint64_t{1} << 60}) {
    for (int i = 0; i < 300; ++i) xs.push_back(1 + rng() % top);
  }
  for (const uint64_t max : {uint64_t{1} << 30, uint64_t{500000000000}, uint64_t{1} << 60}) {
    uint64_t root = 2;
    while (root * root * root <= max) ++root;
    const uint64_t p = next_prime(root + 1), q = next_prime(p + 2);
    const uint64_t big = next_prime(max / (4 * p));
    for (const uint64_t x : {p * q, 2 * p * q, 4 * p * big, p * p, 6 * p * p, 3 * big, 2 * big, max, max - 1}) {
      xs.push_back(x);
    }
  }
  const std::vector<u128> expected = pari_sigma(xs);
  ASSERT_EQ(expected.size(), xs.size());
  const OwnSigma sums(uint64_t{1} << 60);
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_EQ(sums.sigma(xs[i]), static_cast<uint64_t>(expected[i])) << "x = " << xs[i];
}

// Strong pseudoprimes to the first bases, each just past the bound below which those bases
// decide, beside primes and random odd numbers.
TEST(OwnSigma, PrimalityMatchesPari) {
  std::vector<uint64_t> xs = {2047, 1373653, 25326001, 3215031751ULL, 2152302898747ULL, 3474749660383ULL,
                              341550071728321ULL, 3825123056546413051ULL, 1000000007, 999999999989ULL,
                              (uint64_t{1} << 61) - 1};
  std::mt19937_64 rng(17);
  for (int i = 0; i < 2000; ++i) xs.push_back((rng() >> 2) | 1);
  const std::vector<bool> expected = pari_isprime(xs);
  ASSERT_EQ(expected.size(), xs.size());
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_EQ(own_is_prime(xs[i]), expected[i]) << "x = " << xs[i];
}
