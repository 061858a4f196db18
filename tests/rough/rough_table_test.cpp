// Tests of the rough table: the fast build against the literal segment construction on a prefix,
// and invariants of the whole table checked against an independent sieve and against PARI/GP.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "arith/divisor_sum.hpp"
#include "arith/small_primes.hpp"
#include "rough_table_reference.hpp"
#include "rough/rough_table.hpp"
#include "support/pari_oracle.hpp"
#include "support/prime_table_once.hpp"
#include "table_environment.hpp"

namespace {

#ifdef VALDRIN_SANITIZE
constexpr int64_t reference_prefix = 20000;
#else
constexpr int64_t reference_prefix = 300000;
#endif

class RoughTableBuild : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensure_tables_built(); }
};

TEST_F(RoughTableBuild, FastBuildEqualsSegmentConstructionOnPrefix) {
  std::vector<uint32_t> numbers(reference_prefix + 1, 0), sums(reference_prefix + 1, 0);
  build_rough_table_reference(numbers.data(), sums.data(), reference_prefix);
  // The construction stops right after the last requested entry.
  EXPECT_EQ(numbers[reference_prefix], 0u);
  EXPECT_EQ(sums[reference_prefix], 0u);
  for (int64_t i = 0; i < reference_prefix; ++i) {
    ASSERT_EQ(numbers[i], table().rough_numbers[i]) << "entry " << i;
    ASSERT_EQ(sums[i], table().rough_sums[i]) << "sum of entry " << i << " = " << numbers[i];
  }
}

TEST_F(RoughTableBuild, SegmentConstructionStartsWithTheSquaresOf1229And1231) {
  uint32_t numbers[3] = {}, sums[3] = {};
  build_rough_table_reference(numbers, sums, 3);
  const uint32_t want_numbers[3] = {1510441, 1512899, 1515361};
  const uint32_t want_sums[3] = {1511671, 1515360, 1516593};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(numbers[i], want_numbers[i]);
    EXPECT_EQ(sums[i], want_sums[i]);
  }
}

struct EndEntry {
  int32_t index;
  uint32_t number;
  uint32_t sum;
};

TEST_F(RoughTableBuild, EndEntries) {
  const EndEntry cases[] = {
      {0, 1510441, 1511671},               // 1229^2
      {1, 1512899, 1515360},               // 1229 * 1231
      {2, 1515361, 1516593},               // 1231^2
      {19999999, table_last_entry, 727065760},   // 15121 * 48079
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table().rough_numbers[c.index], c.number) << "index " << c.index;
    EXPECT_EQ(table().rough_sums[c.index], c.sum) << "index " << c.index;
  }
}

TEST_F(RoughTableBuild, StrictlyAscendingAndFull) {
  for (int32_t i = 1; i < rough_table_size; ++i) {
    ASSERT_LT(table().rough_numbers[i - 1], table().rough_numbers[i]) << "at index " << i;
  }
  EXPECT_EQ(table().rough_numbers[rough_table_size - 1], table_last_entry);
}

// Walks 1223^2 .. the last entry with a segmented sieve of its own: an integer is a rough composite
// when no prime up to 1223 divides it and some prime from 1229 up to its square root does. Every
// such integer must be the next table entry, and every entry must be met.
TEST_F(RoughTableBuild, EveryRoughCompositeIsInTheTableAndNothingElse) {
#ifdef VALDRIN_SANITIZE
  const uint64_t stop = 30000000;  // the first segments only
#else
  const uint64_t stop = table_last_entry;
#endif
  constexpr uint64_t width = 1 << 20;
  std::vector<uint8_t> rough(width), composite(width);
  int64_t next = 0;
  const uint64_t* primes = test_prime_table().primes;
  for (uint64_t base = small_prime_threshold; base <= stop; base += width) {
    std::fill(rough.begin(), rough.end(), 1);
    std::fill(composite.begin(), composite.end(), 0);
    for (int32_t i = 0; primes[i] * primes[i] < base + width; ++i) {
      const uint64_t p = primes[i];
      uint64_t first = (base + p - 1) / p * p;
      if (p >= 1229) first = std::max(first, p * p);
      auto& flags = p <= 1223 ? rough : composite;
      for (uint64_t n = first; n < base + width; n += p) flags[n - base] = p <= 1223 ? 0 : 1;
    }
    for (uint64_t k = 0; k < width && base + k <= stop; ++k) {
      if (!rough[k] || !composite[k]) continue;
      ASSERT_LT(next, rough_table_size);
      ASSERT_EQ(table().rough_numbers[next], base + k) << "table index " << next;
      ++next;
    }
  }
#ifndef VALDRIN_SANITIZE
  EXPECT_EQ(next, rough_table_size);
#endif
}

TEST_F(RoughTableBuild, SampledEntriesAreRoughCompositesWithTheirSigma) {
  std::mt19937_64 rng(31);
  std::vector<uint64_t> sample;
  for (int i = 0; i < 3000; ++i) sample.push_back(rng() % rough_table_size);
  sample.push_back(0);
  sample.push_back(rough_table_size - 1);
  std::vector<uint64_t> values;
  for (uint64_t i : sample) values.push_back(table().rough_numbers[i]);
  const auto pari_prime = pari_isprime(values);
  const auto pari_sum = pari_sigma(values);
  ASSERT_EQ(pari_prime.size(), values.size());
  ASSERT_EQ(pari_sum.size(), values.size());
  for (size_t j = 0; j < values.size(); ++j) {
    const uint64_t n = values[j];
    EXPECT_FALSE(pari_prime[j]) << n;
    EXPECT_FALSE(has_small_factor(n)) << n;
    EXPECT_EQ(table().rough_sums[sample[j]], sigma_trial(n)) << n;
    EXPECT_EQ(u128{table().rough_sums[sample[j]]}, pari_sum[j]) << n;
  }
}

// Integers strictly between two consecutive entries are primes or have a factor up to 1223.
TEST_F(RoughTableBuild, SampledGapsHoldNoRoughComposite) {
  std::mt19937_64 rng(32);
  std::vector<uint64_t> rough_between;
  for (int i = 0; i < 20000; ++i) {
    const int64_t k = static_cast<int64_t>(rng() % (rough_table_size - 1));
    const uint32_t lo = table().rough_numbers[k], hi = table().rough_numbers[k + 1];
    if (hi - lo < 2) continue;
    const uint64_t n = lo + 1 + rng() % (hi - lo - 1);
    if (!has_small_factor(n)) rough_between.push_back(n);
  }
  for (uint64_t n = 1495729; n < 1510441; ++n) {  // below the first entry
    if (!has_small_factor(n)) rough_between.push_back(n);
  }
  ASSERT_GT(rough_between.size(), 1000u);
  const auto prime = pari_isprime(rough_between);
  ASSERT_EQ(prime.size(), rough_between.size());
  for (size_t j = 0; j < prime.size(); ++j) EXPECT_TRUE(prime[j]) << rough_between[j];
}

}  // namespace
