// The two rules of the iq list (abundance bound, gcd rule) and the list they give: exact
// values at the bound's edges, the gcd rule against plain divisor sums, the whole list for
// small limits against one built here from the definitions, and the list's shape and sigmas
// (PARI) for a larger limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "iqlist_check.hpp"

namespace {

struct bound_case {
  uint64_t x;
  uint64_t primes;
  uint64_t less_one;
};

TEST(AbundanceBound, RunOfConsecutivePrimesFrom59) {
  constexpr uint64_t p8 = 59ULL * 61 * 67 * 71 * 73 * 79 * 83 * 89;  // 729,345,064,647,247
  constexpr uint64_t q8 = 58ULL * 60 * 66 * 70 * 72 * 78 * 82 * 88;
  const bound_case cases[] = {
      {0, 1, 1},
      {1, 1, 1},
      {58, 1, 1},
      {59, 59, 58},
      {59 * 61 - 1, 59, 58},
      {59 * 61, 59 * 61, 58 * 60},
      {59ULL * 61 * 67, 59ULL * 61 * 67, 58ULL * 60 * 66},
      {p8 - 1, p8 / 89, q8 / 88},
      {p8, p8, q8},
      {1000000000000000ULL, p8, q8},  // p8 * 97 is above 10^15
      {p8 * 97 - 1, p8, q8},
      {p8 * 97, p8 * 97, q8 * 96},
      {100000000000000000ULL, p8 * 97, q8 * 96},  // p8 * 97 * 101 is above 10^17
  };
  for (const bound_case& c : cases) {
    const abundance_bound b = abundance_bound_for(c.x);
    EXPECT_EQ(b.primes, c.primes) << "x = " << c.x;
    EXPECT_EQ(b.less_one, c.less_one) << "x = " << c.x;
  }
}

struct rule_one_case {
  uint64_t iq, sigma, limit;
  bool kept;
};

// Cases at the edge of the comparison sigma * prod p >= 2 * iq * prod (p - 1).
TEST(AbundanceBound, ExactAtTheEdge) {
  const rule_one_case cases[] = {
      // 28 is perfect: with B = 1 (limit div 28 = 58 < 59) the sides are equal, 56 = 2 * 28,
      // and equality keeps it.
      {28, 56, 28 * 58, true},
      {28, 56, 28 * 59 + 27, true},
      // 32: sigma = 63. limit div 32 = 58 gives B = 1 and 63 < 64; limit div 32 = 59 gives
      // B = 59/58 and 63 * 59 = 3717 >= 2 * 32 * 58 = 3712.
      {32, 63, 32 * 59 - 1, false},
      {32, 63, 32 * 59, true},
      // 2^49, sigma = 2^50 - 1: limit div 2^49 = 1 gives B = 1, one short of 2 * 2^49.
      {1ULL << 49, (1ULL << 50) - 1, 1000000000000000ULL, false},
      // With B = 59/58 and the sides about 6.7 * 10^14 apart by 1 part in 10^7:
      // 5776277150938 = 2 * 7^4 * 29^3 * 31 * 37 * 43, limit div iq = 173.
      {5776277150938ULL, 11356747269120ULL, 1000000000000000ULL, false},
      // 4021857702382 = 2 * 13 * 17^2 * 19^2 * 29^2 * 41 * 43, limit div iq = 248.
      {4021857702382ULL, 7907382795312ULL, 1000000000000000ULL, true},
  };
  for (const rule_one_case& c : cases)
    EXPECT_EQ(passes_abundance_bound(c.iq, c.sigma, c.limit), c.kept) << "iq " << c.iq << " limit " << c.limit;

  // The two close cases worked out: sigma from the factorisation, the sides as products.
  using u128 = unsigned __int128;
  const uint64_t sigma_a = 3 * ((2401 * 7 - 1) / 6) * ((29ULL * 29 * 29 * 29 - 1) / 28) * 32 * 38 * 44;
  EXPECT_EQ(sigma_a, 11356747269120ULL);
  EXPECT_EQ(2ULL * 2401 * 29 * 29 * 29 * 31 * 37 * 43, 5776277150938ULL);
  const u128 left_a = u128{sigma_a} * 59, right_a = u128{2} * 5776277150938ULL * 58;
  EXPECT_EQ(right_a - left_a, u128{60630728});  // 670048149508808 - 670048088878080
  const uint64_t sigma_b = 3ULL * 14 * (1 + 17 + 289) * (1 + 19 + 361) * (1 + 29 + 841) * 42 * 44;
  EXPECT_EQ(sigma_b, 7907382795312ULL);
  EXPECT_EQ(2ULL * 13 * 289 * 361 * 841 * 41 * 43, 4021857702382ULL);
  const u128 left_b = u128{sigma_b} * 59, right_b = u128{2} * 4021857702382ULL * 58;
  EXPECT_EQ(left_b - right_b, u128{91447096});  // 466535584923408 - 466535493476312
}

// 32 has g = gcd(32, 63) = 1, so only the abundance bound decides it: it enters the list
// exactly when the limit reaches 32 * 59.
TEST(AbundanceBound, DecidesTheListAtTheEdge) {
  const std::vector<uint64_t> below = iqs_of(run_iqlist_program(32 * 59 - 1));
  const std::vector<uint64_t> at = iqs_of(run_iqlist_program(32 * 59));
  EXPECT_FALSE(std::binary_search(below.begin(), below.end(), 32));
  EXPECT_TRUE(std::binary_search(at.begin(), at.end(), 32));
}

struct gcd_case {
  uint64_t iq, sigma;
  bool deficient;
};

TEST(GcdRule, Cases) {
  const gcd_case cases[] = {
      {8, 15, true},        // g = 1
      {6, 12, false},       // g = 6, perfect
      {28, 56, false},      // g = 28, perfect
      {496, 992, false},    // g = 496, perfect
      {24, 60, false},      // g = 12, abundant
      {12, 28, true},       // g = 4
      {220, 504, true},     // g = 4
      {120, 360, false},    // g = 120, sigma(120) = 360
      {1ULL << 49, (1ULL << 50) - 1, true},
  };
  for (const gcd_case& c : cases) EXPECT_EQ(has_deficient_gcd(c.iq, c.sigma), c.deficient) << "iq " << c.iq;
}

TEST(GcdRule, MatchesPlainDivisorSums) {
  constexpr uint64_t m = 2000000;
  const std::vector<uint64_t> sigma = plain_sigma_table(m);
  int checked = 0;
  for (uint64_t iq = 2; iq <= m; iq += 2) {
    if (smooth_part(iq) != iq) continue;
    const uint64_t g = std::gcd(iq, sigma[iq]);
    ASSERT_EQ(has_deficient_gcd(iq, sigma[iq]), sigma[g] < 2 * g) << "iq " << iq;
    ++checked;
  }
  EXPECT_GT(checked, 10000);
}

// The list built here from the definitions: every even 53-smooth n <= limit; sigma from the
// divisor table; B from the primes from 59 on found by a sieve; g by std::gcd.
std::vector<iq_pair> reference_list(uint64_t limit, const std::vector<uint64_t>& sigma) {
  std::vector<uint32_t> run;
  for (const uint32_t p : primes_up_to(200))
    if (p >= 59) run.push_back(p);
  std::vector<iq_pair> list;
  for (uint64_t iq = 2; iq <= limit; iq += 2) {
    if (smooth_part(iq) != iq) continue;
    const uint64_t x = limit / iq;
    unsigned __int128 product = 1, numerator = 1, denominator = 1;
    for (const uint32_t p : run) {
      if (product * p > x) break;
      product *= p;
      numerator *= p;
      denominator *= p - 1;
    }
    if (sigma[iq] * numerator < 2 * iq * denominator) continue;
    const uint64_t g = std::gcd(iq, sigma[iq]);
    if (sigma[g] >= 2 * g) continue;
    list.push_back({iq, sigma[iq]});
  }
  return list;
}

TEST(IqList, SmallLimitsMatchTheDefinition) {
  constexpr uint64_t m = 3000000;
  const std::vector<uint64_t> sigma = plain_sigma_table(m);
  for (const uint64_t limit : std::initializer_list<uint64_t>{1, 2, 7, 8, 472, 1887, 1888, 59 * 61 * 8, 999999, m}) {
    const std::vector<iq_pair> got = run_iqlist_program(limit);
    const std::vector<iq_pair> want = reference_list(limit, sigma);
    EXPECT_EQ(smallest_listed_iq(limit), want.empty() ? 0 : want.front().iq) << "limit " << limit;
    ASSERT_EQ(got.size(), want.size()) << "limit " << limit;
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].iq, want[i].iq) << "limit " << limit << ", line " << i + 1;
      ASSERT_EQ(got[i].sigma, want[i].sigma) << "limit " << limit << ", line " << i + 1;
    }
  }
}

// The smallest iq of the class lists, which ends a class search, against the lists' first lines:
// rule 1 drops 8 up to 10^9 (15 * 17,120,443 < 16 * 16,077,600 at 10^9 div 8), not from 10^10 on.
TEST(IqList, SmallestIqOfTheClassLists) {
  for (const uint64_t limit : {1000000ULL, 1000000000ULL, 10000000000ULL}) {
    EXPECT_EQ(smallest_listed_iq(limit), run_iqlist_program(limit).front().iq) << "limit " << limit;
  }
  EXPECT_EQ(smallest_listed_iq(1000000000ULL), 12U);
  EXPECT_EQ(smallest_listed_iq(10000000000ULL), 8U);
}

// The list for 10^12: strictly ascending, every iq even, 53-smooth and <= the limit, and the
// sigma of 10^4 entries spread over it (first and last included) as PARI computes them.
TEST(IqList, ShapeAndSigmasAt10To12) {
  constexpr uint64_t limit = 1000000000000ULL;
  const std::vector<iq_pair> list = run_iqlist_program(limit);
  expect_sorted_smooth_and_true_sigmas(list, limit);
}

}  // namespace
