// The sieving primes: counts and the primes next to the bounds against PARI, every prime of a
// small bound against a sieve of the test's own, and the integer square root at its edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arith/sieving_primes.hpp"
#include "support/pari_oracle.hpp"

namespace {

// primepi(b) and the largest prime <= b by PARI, for each b.
std::vector<std::pair<size_t, uint64_t>> pari_counts(const std::vector<uint64_t>& bounds) {
  std::string script;
  for (uint64_t b : bounds) {
    const std::string n = std::to_string(b);
    script += "print(primepi(" + n + "), \" \", precprime(" + n + "))\n";
  }
  std::vector<std::pair<size_t, uint64_t>> out;
  for (const std::string& line : gp_run(script)) {
    const size_t space = line.find(' ');
    out.emplace_back(std::stoull(line.substr(0, space)), std::stoull(line.substr(space + 1)));
  }
  return out;
}

// Bounds at the edges: none, the first primes, a prime bound itself (kept) and the number after
// it, segment edges of 2^16 numbers, and the bounds the 15-digit class and the clamped last range
// need.
TEST(SievingPrimes, CountsAndLastPrimesMatchPari) {
  const std::vector<uint64_t> bounds = {2, 3, 4, 1223, 1224, 65535, 65536, 65537, 131071, 131072,
                                        1000003, 11180339, 46341000};
  const auto pari = pari_counts(bounds);
  ASSERT_EQ(pari.size(), bounds.size());
  for (size_t i = 0; i < bounds.size(); ++i) {
    const SievingPrimes sp(static_cast<uint32_t>(bounds[i]));
    EXPECT_EQ(sp.bound(), bounds[i]);
    ASSERT_EQ(sp.all().size(), pari[i].first) << bounds[i];
    EXPECT_EQ(sp.all().back(), pari[i].second) << bounds[i];
    EXPECT_EQ(sp.count_up_to(bounds[i]), pari[i].first);
  }
  EXPECT_TRUE(SievingPrimes(0).all().empty());
  EXPECT_TRUE(SievingPrimes(1).all().empty());
}

TEST(SievingPrimes, EveryPrimeUpToTwoMillionAgainstAPlainSieve) {
  constexpr uint32_t limit = 2000000;
  std::vector<bool> composite(limit + 1, false);
  std::vector<uint32_t> want;
  for (uint32_t i = 2; i <= limit; ++i) {
    if (composite[i]) continue;
    want.push_back(i);
    for (uint64_t j = static_cast<uint64_t>(i) * i; j <= limit; j += i) composite[j] = true;
  }
  const SievingPrimes sp(limit);
  ASSERT_EQ(sp.all().size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(sp.all()[i], want[i]) << i;
  EXPECT_EQ(sp.count_up_to(58), 16u);  // 2 ... 53
  EXPECT_EQ(sp.count_up_to(59), 17u);
  EXPECT_EQ(sp.count_up_to(1), 0u);
}

TEST(IntegerSqrt, ExactAtSquaresAndTheirNeighbours) {
  for (uint64_t r : {0ULL, 1ULL, 2ULL, 3037000499ULL, 3037000500ULL, 4294967295ULL, 11180339ULL, 94906265ULL}) {
    const uint64_t sq = r * r;
    EXPECT_EQ(integer_sqrt(sq), r);
    if (r > 0) {
      EXPECT_EQ(integer_sqrt(sq - 1), r - 1) << r;
    }
    if (r < 4294967295ULL) {
      EXPECT_EQ(integer_sqrt(sq + 2 * r), r) << r;  // (r + 1)^2 - 1
    }
  }
  EXPECT_EQ(integer_sqrt(UINT64_MAX), 4294967295ULL);
  EXPECT_EQ(integer_sqrt(124999999999999ULL), 11180339ULL);
}

}  // namespace
