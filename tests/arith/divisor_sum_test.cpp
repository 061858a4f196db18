// Divisor sums by factorisation: the listed values, each reached through the branch that names it,
// the routing of the rest after a prime factor, and an exhaustive small range.
#include <gtest/gtest.h>

#include <vector>

#include "arith/divisor_sum.hpp"
#include "arith/divisor_sum_trace.hpp"
#include "arith/primality.hpp"
#include "arith/small_primes.hpp"
#include "support/prime_table_once.hpp"
#include "support/pari_oracle.hpp"
#include "test_sizes.hpp"

namespace {

class DivisorSum : public ::testing::Test {};

TEST_F(DivisorSum, TrialSmallValues) {
  EXPECT_EQ(sigma_trial(1), 1u);
  EXPECT_EQ(sigma_trial(2), 3u);  // the rest 1 ends the trial division (sigma_rho(1) would add a factor 2)
  EXPECT_EQ(sigma_trial(12), 28u);
  for (int k = 1; k <= 62; ++k) EXPECT_EQ(sigma_trial(1ULL << k), (1ULL << (k + 1)) - 1) << "2^" << k;
  EXPECT_EQ(sigma_trial(1223ULL * 1223 * 2 * 3), 1224ULL * 1224 * 3 * 4 - 1223ULL * 3 * 4);  // 1 + 1223 + 1223^2
}

TEST_F(DivisorSum, TrialHandsTheRoughRestToRho) {
  EXPECT_EQ(sigma_trial(1229), 1230u);
  rho_trace t;
  EXPECT_EQ(sigma_rho_traced(1229, &t), 1230u);
  EXPECT_TRUE(t.below_threshold);
  EXPECT_EQ(sigma_trial(2 * 3 * 1229), 3u * 4 * 1230);
}

// Every prime between 1223 and the threshold is answered n + 1 with no primality test; the
// least prime at or above the threshold goes through the five bases.
TEST_F(DivisorSum, RhoPrimeShortcut) {
  rho_trace t;
  const uint8_t* prime_flags = test_prime_table().prime_flags;
  for (uint64_t n = 1229; n < small_prime_threshold; n += 2) {
    if (!prime_flags[n]) continue;
    ASSERT_EQ(sigma_rho_traced(n, &t), n + 1) << n;
    ASSERT_TRUE(t.below_threshold) << n;
    ASSERT_FALSE(t.passed_five_bases) << n;
  }
  EXPECT_EQ(sigma_rho_traced(1495727, &t), 1495728u);  // the largest prime below the threshold
  EXPECT_TRUE(t.below_threshold);
  EXPECT_EQ(sigma_rho_traced(1495751, &t), 1495752u);  // the least prime above it
  EXPECT_FALSE(t.below_threshold);
  EXPECT_TRUE(t.passed_five_bases);
  EXPECT_TRUE(t.taken_as_prime);
}

// The rho branches: each number is factored through the branch named for it, and its sum is
// also checked against PARI.
TEST_F(DivisorSum, RhoBranches) {
  struct Case {
    uint64_t n, sigma;
    int stage;              // the stage whose gcd exceeded 1 (the listed ones and what the others show)
    bool at_stage_end;
    bool replayed;
    uint64_t factor;        // g as the search settled on it
    bool factor_is_prime;
    uint64_t finish_from;   // 0: no trial-division finish
  };
  const Case cases[] = {
      // 1229^2: found at the end of the fifth stage.
      {1510441, 1511671, 5, true, false, 1229, true, 0},
      // 1231 * 1237: the gcd at the end of the sixth stage is n; the replay finds 1237.
      {1522747, 1525216, 6, true, true, 1237, true, 0},
      // 1249^2: the replay gives n as well; trial division from 1229.
      {1560001, 1561251, 6, true, true, 1560001, false, 1229},
      // 1231^2 * 1237: the composite factor 1231 * 1237; trial division from 1225.
      {1874501557, 1877542134, 6, true, false, 1522747, false, 1225},
      // 1237^3: the composite factor 1237^2; trial division from 1225.
      {1892819053, 1894350460, 6, true, false, 1530169, false, 1225},
  };
  std::vector<uint64_t> ns;
  for (const auto& c : cases) ns.push_back(c.n);
  const auto pari = pari_sigma(ns);
  ASSERT_EQ(pari.size(), ns.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.n);
    EXPECT_EQ(static_cast<u128>(c.sigma), pari[i]);
    rho_trace t;
    EXPECT_EQ(sigma_rho_traced(c.n, &t), c.sigma);
    EXPECT_EQ(sigma_rho(c.n), c.sigma);
    EXPECT_EQ(sigma_trial(c.n), c.sigma);
    EXPECT_FALSE(t.below_threshold);
    EXPECT_FALSE(t.passed_five_bases);
    EXPECT_EQ(t.stage, c.stage);
    EXPECT_EQ(t.at_stage_end, c.at_stage_end);
    EXPECT_EQ(t.replayed, c.replayed);
    EXPECT_EQ(t.factor, c.factor);
    EXPECT_EQ(t.factor_taken_as_prime, c.factor_is_prime);
    EXPECT_EQ(t.finish_from, c.finish_from);
  }
}

// A composite that passes the five bases must not be taken as a prime: the least one, and the
// least strong pseudoprimes to 6, 7 and 9 prime bases, whose sums PARI computes.
TEST_F(DivisorSum, StrongPseudoprimesAreFactored) {
  const uint64_t floor = five_base_pseudoprime_floor;  // 6763 * 10627 * 29947
  EXPECT_EQ(sigma_trial(floor), 6764ULL * 10628 * 29948);
  rho_trace t;
  EXPECT_EQ(sigma_rho_traced(floor, &t), 6764ULL * 10628 * 29948);
  EXPECT_TRUE(t.passed_five_bases);
  EXPECT_FALSE(t.taken_as_prime);
  EXPECT_GT(t.stage, 0);  // the rho search ran

  const std::vector<uint64_t> ns = {floor, 3474749660383ULL, 341550071728321ULL, 3825123056546413051ULL,
                                    2 * 3 * floor, 1229 * floor, 341550071728321ULL * 1231};
  const auto pari = pari_sigma(ns);
  ASSERT_EQ(pari.size(), ns.size());
  for (size_t i = 0; i < ns.size(); ++i) EXPECT_EQ(static_cast<u128>(sigma_trial(ns[i])), pari[i]) << ns[i];
}

// The decision applied to the whole number and to a factor found by the rho search.
TEST_F(DivisorSum, RoughIsPrimeConfirmsAboveTheFloor) {
  EXPECT_TRUE(rough_is_prime(1229));
  EXPECT_TRUE(rough_is_prime(1495727));
  EXPECT_FALSE(rough_is_prime(1510441));  // 1229^2, the least rough composite
  EXPECT_TRUE(rough_is_prime(1495751));
  EXPECT_TRUE(rough_is_prime((1ULL << 61) - 1));
  for (uint64_t psp : {2152302898747ULL, 3474749660383ULL, 341550071728321ULL, 3825123056546413051ULL}) {
    ASSERT_TRUE(is_probable_prime(psp));
    EXPECT_FALSE(rough_is_prime(psp)) << psp;
  }
}

// sigma_rho_split hands the rest after a prime factor to the function it is given, and only then.
std::vector<uint64_t> rests_seen;
uint64_t recording_rest_sigma(uint64_t n) {
  rests_seen.push_back(n);
  return sigma_rho(n);
}

TEST_F(DivisorSum, RhoSplitSendsTheRestToItsCaller) {
  struct Case { uint64_t n; std::vector<uint64_t> rests; };
  const Case cases[] = {
      {1510441, {}},                      // 1229^2: no rest
      {1229ULL * 1229 * 1495751, {1495751}},  // the full power of 1229 goes at once
      {1522747, {1231}},                  // the replay finds 1237, the rest 1231 follows
      {1874501557, {}},                   // composite factor: trial division, no rest handed on
  };
  for (const auto& c : cases) {
    rests_seen.clear();
    EXPECT_EQ(sigma_rho_split(c.n, rest_sigma_of<recording_rest_sigma>()), sigma_trial(c.n)) << c.n;
    EXPECT_EQ(rests_seen, c.rests) << c.n;
  }
}

// Every n up to a bound against divisor sums added up by a sieve over the divisors.
TEST_F(DivisorSum, TrialAgreesWithADivisorSieve) {
  const uint64_t limit = scaled(3000000);
  std::vector<uint64_t> sum(limit + 1, 0);
  for (uint64_t d = 1; d <= limit; ++d) {
    for (uint64_t m = d; m <= limit; m += d) sum[m] += d;
  }
  for (uint64_t n = 1; n <= limit; ++n) ASSERT_EQ(sigma_trial(n), sum[n]) << n;
}

}  // namespace
