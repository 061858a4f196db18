// Tests of sigma_cofactor: the listed edge cases of both branches, five-base pseudoprimes, and
// PARI/GP's sigma on random rough numbers below and above the table's last entry, in both the
// plain and the fast path.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "arith/primality.hpp"
#include "rough/cofactor_sum.hpp"
#include "rough/rough_table.hpp"
#include "support/pari_oracle.hpp"
#include "table_environment.hpp"

namespace {

#ifdef VALDRIN_SANITIZE
constexpr int oracle_count = 5000;
#else
constexpr int oracle_count = 100000;
#endif

// The parameter is handed to sigma_cofactor_on as its first argument: true takes the plain path,
// false the fast one. Every TEST_P below therefore runs once for each.
class CofactorSum : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() { ensure_tables_built(); }
};

INSTANTIATE_TEST_SUITE_P(BothPaths, CofactorSum, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "plain" : "fast"; });

struct EdgeCase {
  uint64_t a;
  uint64_t sigma;
  const char* what;
};

TEST_P(CofactorSum, EdgeCases) {
  // The expected sums follow from the factors. For 1510441 = 1229^2 the sum is 1 + 1229 + 1510441
  // = 1511671; for 727002631 = 17387 * 41813 it is 17388 * 41814 = 727061832. A prime p gives p +
  // 1.
  const EdgeCase cases[] = {
      {1, 1, "1 gives 1, not 2"},
      {1229, 1230, "a prime below the first entry"},
      {1510429, 1510430, "the largest prime below 1229^2"},
      {1510441, 1511671, "the first entry, answered without the search"},
      {727002559, 727065760, "the last entry, answered without the search"},
      {1512899, 1515360, "an entry met by the search"},
      {1510469, 1510470, "a prime between the first two entries"},
      {727002553, 727002554, "the largest prime below the last entry"},
      {727002589, 727002590, "the smallest prime above the last entry, by the prime test"},
      {727002631, 727061832, "17387 * 41813: rho finds 17387, the rest is below the first entry"},
      {727018637, 727611420, "1229 * 591553: rho finds 1229, the rest is below the first entry"},
      {1856331989, 1857843660, "1229^3: the full power is removed at once"},
      {1098094517531749, 1098988732227890, "1229^2 * 727002589: the rest goes to the prime test"},
  };
  for (const auto& c : cases) EXPECT_EQ(sigma_cofactor_on(GetParam(), c.a), c.sigma) << c.a << ": " << c.what;
}

// Composites that pass the five bases must still get their true divisor sum.
TEST_P(CofactorSum, FiveBasePseudoprimesAreFactored) {
  // Taking such a number for a prime would give n + 1. For 341550071728321 the true sum is larger
  // by both factors, 10670053 + 32010157, which makes 341550114408532.
  const std::vector<uint64_t> pseudoprimes = {
      five_base_pseudoprime_floor,  // 6763 * 10627 * 29947
      3474749660383,                // 1303 * 16927 * 157543
      341550071728321,              // 10670053 * 32010157
  };
  const auto want = pari_sigma(pseudoprimes);
  const auto prime = pari_isprime(pseudoprimes);
  ASSERT_EQ(want.size(), pseudoprimes.size());
  for (size_t i = 0; i < pseudoprimes.size(); ++i) {
    const uint64_t n = pseudoprimes[i];
    // These two conditions make the case meaningful: the number must be free of small factors and
    // must really pass the five bases, or it would not exercise the misleading answer.
    ASSERT_FALSE(has_small_factor(n)) << n;
    ASSERT_TRUE(is_probable_prime(n)) << n << " is meant to pass the five bases";
    EXPECT_FALSE(prime[i]) << n;
    EXPECT_EQ(u128{sigma_cofactor_on(GetParam(), n)}, want[i]) << n;
  }
}

// Random rough numbers in [lo, hi], spread evenly over it, or on a logarithmic scale.
std::vector<uint64_t> random_rough(uint64_t lo, uint64_t hi, bool log_scale, int count, uint64_t seed) {
  // The fixed seed repeats the same numbers on every run, so a reported failure can be reproduced.
  std::mt19937_64 rng(seed);
  // Drawing the logarithm evenly gives each power of ten an equal share. Up to 10^16 an even draw
  // would put about 90% of the numbers above 10^15. The logarithms are taken in both modes, so lo
  // must be at least 1.
  std::uniform_real_distribution<double> exponent(std::log(static_cast<double>(lo)), std::log(static_cast<double>(hi)));
  std::vector<uint64_t> out;
  // Rejected draws are repeated until count numbers are found, so a range without a single rough
  // number would never finish. Duplicates are kept.
  while (static_cast<int>(out.size()) < count) {
    const uint64_t n = log_scale ? static_cast<uint64_t>(std::exp(exponent(rng))) : lo + rng() % (hi - lo + 1);
    // The bounds are tested again because exp of a logarithm, rounded and then cut to an integer,
    // can land just outside them.
    if (n >= lo && n <= hi && !has_small_factor(n)) out.push_back(n);
  }
  return out;
}

// PARI is asked once for the whole list, and its answers are matched by position, hence the size
// check first. The loop gives up after 20 mismatches to keep a broken path from flooding the
// output.
void expect_pari_sigma(bool plain, const std::vector<uint64_t>& ns) {
  const auto want = pari_sigma(ns);
  ASSERT_EQ(want.size(), ns.size());
  int failures = 0;
  for (size_t i = 0; i < ns.size() && failures < 20; ++i) {
    if (u128{sigma_cofactor_on(plain, ns[i])} != want[i]) {
      ADD_FAILURE() << "sigma_cofactor(" << ns[i] << ") = " << sigma_cofactor_on(plain, ns[i]) << ", PARI: "
                    << to_string_u128(want[i]);
      ++failures;
    }
  }
}

TEST_P(CofactorSum, MatchesPariBelowTheLastEntry) {
  auto ns = random_rough(2, table_last_entry, false, oracle_count, 51);
  // The random range starts at 2, so 1 is added by hand.
  ns.push_back(1);
  expect_pari_sigma(GetParam(), ns);
}

TEST_P(CofactorSum, MatchesPariAboveTheLastEntry) {
  expect_pari_sigma(GetParam(), random_rough(table_last_entry + 1, 10000000000000000ULL, true, oracle_count, 52));
}

}  // namespace
