// The strong probable-prime test, the five-base test and the exact primality decision:
// the listed edge cases, exhaustive small ranges, and the known strong pseudoprimes.
#include <gtest/gtest.h>

#include <vector>

#include "arith/primality.hpp"
#include "support/pari_oracle.hpp"
#include "test_sizes.hpp"

namespace {

// Primality of 0..limit by a plain sieve, for exhaustive comparisons.
std::vector<bool> plain_sieve(size_t limit) {
  std::vector<bool> prime(limit + 1, true);
  prime[0] = prime[1] = false;
  for (size_t i = 2; i * i <= limit; ++i) {
    if (prime[i]) {
      for (size_t m = i * i; m <= limit; m += i) prime[m] = false;
    }
  }
  return prime;
}

TEST(IsSprp, SmallModuli) {
  struct Case { uint64_t a, n; bool expected; };
  const Case cases[] = {
      {2, 2, false},   // the power is 0
      {2, 3, true},    // 2 = n - 1
      {3, 3, false},   // the power is 0
      {2, 4, false},   // even n: d = 3, s = 0
      {3, 4, true},    // 3^3 = 27 = 3 = n - 1 (mod 4): an even strong probable prime to base 3
      {2, 2047, true}, // 23 * 89, the least strong pseudoprime to base 2
      {3, 2047, false},
      {2, 1373653, true}, {3, 1373653, true}, {5, 1373653, false},  // least to bases 2 and 3
      {2, 25326001, true}, {3, 25326001, true}, {5, 25326001, true}, {7, 25326001, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_sprp(c.a, c.n), c.expected) << "is_sprp(" << c.a << ", " << c.n << ")";
}

TEST(IsSprp, OutsideTheDomainReturnsFalse) {
  EXPECT_FALSE(is_sprp(2, 0));
  EXPECT_FALSE(is_sprp(2, 1));
}

TEST(IsProbablePrime, ListedEdgeCases) {
  for (uint64_t n : {2ULL, 3ULL, 5ULL, 7ULL, 11ULL}) EXPECT_FALSE(is_probable_prime(n)) << n;
  EXPECT_TRUE(is_probable_prime(13));
  EXPECT_TRUE(is_probable_prime((1ULL << 61) - 1));
  EXPECT_FALSE(is_probable_prime(1495729));  // 1223^2
  EXPECT_FALSE(is_probable_prime(1510441));  // 1229^2
  // 3,215,031,751 = 151 * 751 * 28351 passes the bases 2, 3, 5, 7 and fails base 11.
  for (uint64_t a : {2ULL, 3ULL, 5ULL, 7ULL}) EXPECT_TRUE(is_sprp(a, 3215031751ULL)) << a;
  EXPECT_FALSE(is_sprp(11, 3215031751ULL));
  EXPECT_FALSE(is_probable_prime(3215031751ULL));
  EXPECT_TRUE(is_probable_prime(five_base_pseudoprime_floor));  // 6763 * 10627 * 29947
}

TEST(IsProbablePrime, EveryEvenNumberFails) {
  for (uint64_t n = 2; n <= 200000; n += 2) ASSERT_FALSE(is_probable_prime(n)) << n;
  for (uint64_t n : {1ULL << 40, (1ULL << 62) + 2, (1ULL << 63) - 2, 2 * 1000000007ULL, 2 * 2152302898747ULL})
    EXPECT_FALSE(is_probable_prime(n)) << n;
}

// Exhaustive from 2 upwards: true exactly for the primes from 13 on (every composite below
// 2,152,302,898,747 fails), and is_prime_exact agrees with the sieve everywhere.
TEST(Primality, ExhaustiveSmallRange) {
  const size_t limit = scaled(3000000);
  const auto prime = plain_sieve(limit);
  for (uint64_t n = 0; n <= limit; ++n) {
    if (n >= 2) {
      ASSERT_EQ(is_probable_prime(n), prime[n] && n >= 13) << n;
    }
    ASSERT_EQ(is_prime_exact(n), static_cast<bool>(prime[n])) << n;
  }
}

// The least strong pseudoprimes to the first 5, 6, 7/8 and 9/10/11 prime bases: all pass the five
// bases, and confirm_prime and is_prime_exact reject every one. PARI checks both facts.
TEST(ConfirmPrime, RejectsTheStrongPseudoprimes) {
  const std::vector<uint64_t> pseudoprimes = {2152302898747ULL, 3474749660383ULL, 341550071728321ULL,
                                              3825123056546413051ULL};
  const auto pari_prime = pari_isprime(pseudoprimes);
  const auto pari_five = pari_is_strong_prp(pseudoprimes, {2, 3, 5, 7, 11});
  ASSERT_EQ(pari_prime.size(), pseudoprimes.size());
  ASSERT_EQ(pari_five.size(), pseudoprimes.size());
  for (size_t i = 0; i < pseudoprimes.size(); ++i) {
    const uint64_t n = pseudoprimes[i];
    ASSERT_FALSE(pari_prime[i]) << n;
    ASSERT_TRUE(pari_five[i]) << n;
    EXPECT_TRUE(is_probable_prime(n)) << n;
    EXPECT_FALSE(confirm_prime(n)) << n;
    EXPECT_FALSE(is_prime_exact(n)) << n;
  }
}

TEST(ConfirmPrime, NoFurtherBaseBelowTheFloor) {
  // Below the floor a number that passed the five bases is prime and no further base is tried:
  // the further bases 13, ..., 37 would call the primes equal to them composite.
  for (uint64_t n : {13ULL, 17ULL, 19ULL, 23ULL, 29ULL, 31ULL, 37ULL, 1000003ULL}) EXPECT_TRUE(confirm_prime(n)) << n;
}

// Primes and composites near the top of the 63- and 64-bit ranges, checked against PARI.
TEST(IsPrimeExact, AgreesWithPariNearTheTop) {
  std::vector<uint64_t> ns;
  for (uint64_t top : {1ULL << 61, 1ULL << 62, 1ULL << 63, 0ULL}) {
    for (uint64_t d = 1; d <= 300; ++d) ns.push_back(top - d);  // top 0 wraps to just below 2^64
  }
  for (uint64_t n = five_base_pseudoprime_floor - 100; n <= five_base_pseudoprime_floor + 100; ++n) ns.push_back(n);
  const auto pari_prime = pari_isprime(ns);
  ASSERT_EQ(pari_prime.size(), ns.size());
  int primes_seen = 0;
  for (size_t i = 0; i < ns.size(); ++i) {
    EXPECT_EQ(is_prime_exact(ns[i]), pari_prime[i]) << ns[i];
    primes_seen += pari_prime[i];
  }
  EXPECT_GT(primes_seen, 20);
}

}  // namespace
