// The iq list loses no candidate: for every even n <= N with sigma(n) >= 2n and deficient
// s(n), the 53-smooth part of n is in the list that valdrin-iqlist writes for --limit N. Also
// checks the check itself: its sieve against a plain divisor-sum sieve, and that it notices a
// list with an entry taken out.
#include <gtest/gtest.h>

#include <algorithm>

#include "iqlist_check.hpp"

TEST(IqListCheck, SegmentSieveMatchesPlainDivisorSums) {
  constexpr uint64_t m = 300000;
  const std::vector<uint64_t> plain = plain_sigma_table(m);
  const std::vector<uint32_t> primes = primes_up_to(1000);
  const std::vector<uint32_t> odd(primes.begin() + 1, primes.end());
  // Segments of several sizes, so that powers straddle segment edges.
  for (const uint64_t segment : {1ULL, 7ULL, 1000ULL, 65536ULL, 149999ULL}) {
    uint64_t next = 2;
    for_each_even(m, segment, odd, [&](uint64_t n, uint64_t sigma, uint64_t smooth) {
      ASSERT_EQ(n, next) << "segment " << segment;
      next += 2;
      ASSERT_EQ(sigma, plain[n]) << "n = " << n << ", segment " << segment;
      ASSERT_EQ(smooth, smooth_part(n)) << "n = " << n << ", segment " << segment;
    });
    EXPECT_EQ(next, m + 2) << "segment " << segment;
  }
}

TEST(IqListCheck, DeficiencyMatchesPlainDivisorSums) {
  constexpr uint64_t m = 200000;
  const std::vector<uint64_t> plain = plain_sigma_table(m);
  const std::vector<uint32_t> primes = primes_up_to(1000);
  for (uint64_t t = 1; t <= m; ++t) ASSERT_EQ(is_deficient(t, primes), plain[t] < 2 * t) << "t = " << t;
}

// 220 = 2^2 * 5 * 11 is 53-smooth, abundant (sigma = 504), and t = 284 is deficient
// (sigma(284) = 504 < 568): the amicable pair. A list without 220 loses it.
TEST(IqListCheck, NoticesALostIq) {
  constexpr uint64_t limit = 10000;
  std::vector<uint64_t> iqs = iqs_of(run_iqlist_program(limit));
  ASSERT_TRUE(std::binary_search(iqs.begin(), iqs.end(), 220));
  EXPECT_EQ(check_completeness(limit, iqs).missed, 0U);
  iqs.erase(std::find(iqs.begin(), iqs.end(), 220));
  const completeness_report report = check_completeness(limit, iqs);
  ASSERT_GE(report.missed, 1U);
  EXPECT_EQ(report.first_missed.front(), 220U);
}

// The exhaustive check for a table of limits, up to 10^8 (about 2 s in a release build; 10^9
// runs among the slow tests).
TEST(IqListCompleteness, NoCandidateLostUpTo) {
  for (const uint64_t limit : {1000ULL, 65536ULL, 1000000ULL, 100000000ULL}) {
    const std::vector<iq_pair> list = run_iqlist_program(limit);
    const completeness_report report = check_completeness(limit, iqs_of(list));
    EXPECT_EQ(report.missed, 0U) << "limit " << limit << ": " << report.missed << " lost, the first "
                                 << (report.first_missed.empty() ? 0 : report.first_missed.front());
    EXPECT_GT(report.abundant, limit / 5) << "limit " << limit;
    // Most abundant n are outside the list and were decided by the gcd rule's t.
    EXPECT_GT(report.outside_list, 0U) << "limit " << limit;
  }
}
