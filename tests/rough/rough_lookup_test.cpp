// Tests of the two table searches: the plain bisection rough_table_find and the bucket-index
// lookup, which must give the same answer for every argument.
#include <gtest/gtest.h>

#include <random>

#include "rough/cofactor_sum.hpp"
#include "rough/rough_index.hpp"
#include "rough/rough_table.hpp"
#include "table_environment.hpp"

namespace {

constexpr int32_t last_index = rough_table_size - 1;

// Every entry in release builds; every 97th under the sanitizers.
#ifdef VALDRIN_SANITIZE
constexpr int32_t entry_step = 97;
#else
constexpr int32_t entry_step = 1;
#endif

class RoughLookup : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensure_tables_built(); }
};

TEST_F(RoughLookup, BisectionMeetsEveryInnerEntryAndNeverTheEnds) {
  for (int32_t i = 1; i < last_index; i += entry_step) {
    ASSERT_EQ(rough_table_find(table(), 0, last_index, table().rough_numbers[i]), table().rough_sums[i]) << "index " << i;
  }
  // The ends are never read: both come back as v + 1.
  EXPECT_EQ(rough_table_find(table(), 0, last_index, table().rough_numbers[0]), table().rough_numbers[0] + 1);
  EXPECT_EQ(rough_table_find(table(), 0, last_index, table().rough_numbers[last_index]), table().rough_numbers[last_index] + 1);
}

TEST_F(RoughLookup, BisectionStaysStrictlyBetweenItsBounds) {
  // With lo = 4 and hi = 6 only index 5 can be met.
  EXPECT_EQ(rough_table_find(table(), 4, 6, table().rough_numbers[5]), table().rough_sums[5]);
  EXPECT_EQ(rough_table_find(table(), 4, 6, table().rough_numbers[4]), table().rough_numbers[4] + 1);
  EXPECT_EQ(rough_table_find(table(), 4, 6, table().rough_numbers[6]), table().rough_numbers[6] + 1);
  EXPECT_EQ(rough_table_find(table(), 4, 5, table().rough_numbers[4]), table().rough_numbers[4] + 1);
  EXPECT_EQ(rough_table_find(table(), 7, 7, table().rough_numbers[7]), table().rough_numbers[7] + 1);
}

TEST_F(RoughLookup, IndexLookupEqualsBisectionOnEveryEntryAndItsNeighbours) {
  for (int32_t i = 0; i <= last_index; i += entry_step) {
    for (uint32_t v : {table().rough_numbers[i] - 1, table().rough_numbers[i], table().rough_numbers[i] + 1}) {
      ASSERT_EQ(rough_table_lookup(table(), v), rough_table_find(table(), 0, last_index, v)) << "v = " << v;
    }
  }
}

TEST_F(RoughLookup, IndexLookupEqualsBisectionOnArbitraryValues) {
  std::mt19937_64 rng(41);
  auto check = [](uint32_t v) { ASSERT_EQ(rough_table_lookup(table(), v), rough_table_find(table(), 0, last_index, v)) << "v = " << v; };
  for (int i = 0; i < 1000000; ++i) check(static_cast<uint32_t>(rng() % (table().rough_numbers[last_index] + 2)));
  for (int i = 0; i < 100000; ++i) check(static_cast<uint32_t>(rng()));
  for (uint32_t v = 0; v < 3000000; ++v) check(v);  // below and across the first buckets
  for (uint32_t v = table().rough_numbers[last_index] - 100000; v < table().rough_numbers[last_index] + 100000; ++v) check(v);
  for (uint32_t v : {0xffffffffu, 0xfffffffeu, 0x80000000u, 0x3fffffffu, 0x40000000u}) check(v);
  // Values at the bucket edges.
  for (uint32_t b = 1; b < (table().rough_numbers[last_index] >> rough_index_shift) + 2; b += 7) {
    const uint32_t edge = b << rough_index_shift;
    check(edge - 1);
    check(edge);
  }
}

}  // namespace
