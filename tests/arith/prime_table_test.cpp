// The prime table: its landmarks, and every flag and every stored prime compared with PARI.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "arith/prime_table.hpp"
#include "support/pari_oracle.hpp"

namespace {

class PrimeTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { build_prime_table(); }
};

TEST_F(PrimeTable, Landmarks) {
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
  EXPECT_EQ(small_prime_threshold, 1495729u);
}

TEST_F(PrimeTable, FlagLandmarks) {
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
TEST_F(PrimeTable, AgreesWithPari) {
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

TEST_F(PrimeTable, RebuildGivesTheSameContents) {
  auto flags = std::make_unique<uint8_t[]>(prime_flags_size);
  auto stored = std::make_unique<uint64_t[]>(primes_capacity);
  std::memcpy(flags.get(), prime_flags, prime_flags_size);
  std::memcpy(stored.get(), primes, sizeof primes);
  const int32_t count = prime_count;
  // Disturb the table, as a half-finished or repeated start-up might leave it.
  std::memset(prime_flags, 1, prime_flags_size);
  primes[primes_capacity - 1] = 7;
  build_prime_table();
  EXPECT_EQ(prime_count, count);
  EXPECT_EQ(std::memcmp(flags.get(), prime_flags, prime_flags_size), 0);
  EXPECT_EQ(std::memcmp(stored.get(), primes, sizeof primes), 0);
  EXPECT_EQ(small_prime_threshold, 1495729u);
}

}  // namespace
