// The prime table: its landmarks, and every flag and every stored prime compared with PARI.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "arith/prime_table.hpp"
#include "arith/small_primes.hpp"
#include "support/pari_oracle.hpp"

namespace {

class PrimeTableBuild : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { table = make_prime_table().release(); }
  static void TearDownTestSuite() { delete table; }
  static PrimeTable* table;
};

PrimeTable* PrimeTableBuild::table = nullptr;

TEST_F(PrimeTableBuild, Landmarks) {
  const uint64_t* primes = table->primes;
  const int32_t prime_count = table->prime_count;
  EXPECT_EQ(prime_count, 1211111);
  EXPECT_EQ(primes[0], 2u);
  EXPECT_EQ(primes[1], 3u);
  EXPECT_EQ(primes[4], 11u);
  EXPECT_EQ(primes[15], 53u);
  EXPECT_EQ(primes[16], 59u);
  EXPECT_EQ(primes[199], 1223u);
  EXPECT_EQ(primes[200], 1229u);
  EXPECT_EQ(primes[1211110], 19000997u);
  EXPECT_EQ(primes[1211111], 0u);
  EXPECT_EQ(primes[primes_capacity - 1], 0u);
  // The compile-time small primes are the table's first 201 entries.
  for (int32_t i = 0; i <= trial_prime_count; ++i) EXPECT_EQ(small_primes[i], primes[i]) << i;
  EXPECT_EQ(small_prime_threshold, primes[199] * primes[199]);
}

TEST_F(PrimeTableBuild, FlagLandmarks) {
  const uint8_t* prime_flags = table->prime_flags;
  const uint64_t* primes = table->primes;
  const int32_t prime_count = table->prime_count;
  EXPECT_EQ(prime_flags[0], 0);
  EXPECT_EQ(prime_flags[1], 0);
  EXPECT_EQ(prime_flags[2], 1);
  EXPECT_EQ(prime_flags[20000000], 0);
  EXPECT_EQ(prime_flags[19999999], 1);  // the largest prime up to 20,000,000, flagged but not stored
  for (int32_t i = 20000001; i < prime_flags_size; ++i) ASSERT_EQ(prime_flags[i], 0) << i;
  EXPECT_EQ(prime_flags[19001011], 1);  // the least prime above 19,000,999, not stored
  EXPECT_NE(primes[prime_count - 1], 19001011u);
  EXPECT_LT(primes[prime_count - 1], 19001011u);
}

// PARI lists the primes up to 20,000,000; the flags must mark exactly those, and primes must
// hold exactly those below 19,001,000, in order.
TEST_F(PrimeTableBuild, AgreesWithPari) {
  const uint8_t* prime_flags = table->prime_flags;
  const uint64_t* primes = table->primes;
  const int32_t prime_count = table->prime_count;
  const auto lines = gp_run("forprime(p = 2, 20000000, print(p))");
  ASSERT_EQ(lines.size(), 1270607u);  // also PARI's primepi(2 * 10^7), checked below
  ASSERT_EQ(gp_run("print(primepi(20000000))"), std::vector<std::string>{"1270607"});
  auto expected_flags = std::make_unique<uint8_t[]>(prime_flags_size);
  std::memset(expected_flags.get(), 0, prime_flags_size);
  int32_t stored = 0;
  for (const auto& line : lines) {
    const int32_t p = std::stoi(line);
    expected_flags[p] = 1;
    if (p <= 19000999) {
      ASSERT_LT(stored, prime_count);
      ASSERT_EQ(primes[stored], static_cast<uint64_t>(p)) << "entry " << stored;
      ++stored;
    }
  }
  EXPECT_EQ(stored, prime_count);
  for (int32_t i = 0; i < prime_flags_size; ++i) ASSERT_EQ(prime_flags[i], expected_flags[i]) << "flag " << i;
}

TEST_F(PrimeTableBuild, RebuildGivesTheSameContents) {
  PrimeTable& t = *table;
  auto flags = std::make_unique<uint8_t[]>(prime_flags_size);
  auto stored = std::make_unique<uint64_t[]>(primes_capacity);
  std::memcpy(flags.get(), t.prime_flags, prime_flags_size);
  std::memcpy(stored.get(), t.primes, sizeof t.primes);
  const int32_t count = t.prime_count;
  // Disturb the table, as a half-finished or repeated start-up might leave it.
  std::memset(t.prime_flags, 1, prime_flags_size);
  t.primes[primes_capacity - 1] = 7;
  t.prime_count = 3;
  build_prime_table(t);
  EXPECT_EQ(t.prime_count, count);
  EXPECT_EQ(std::memcmp(flags.get(), t.prime_flags, prime_flags_size), 0);
  EXPECT_EQ(std::memcmp(stored.get(), t.primes, sizeof t.primes), 0);
}

}  // namespace
