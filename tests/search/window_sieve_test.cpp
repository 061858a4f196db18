// Tests of the window sieve against an independent factorisation of the whole window: a plain
// segmented sieve by every prime up to the square root of its largest q, with primes of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "search/window.hpp"
#include "search_support.hpp"
#include "support/pari_oracle.hpp"

namespace {

// The primes up to limit by the sieve of Eratosthenes, independent of the program's prime table.
std::vector<uint64_t> primes_up_to(uint64_t limit) {
  std::vector<bool> composite(limit + 1, false);
  std::vector<uint64_t> out;
  for (uint64_t i = 2; i <= limit; ++i) {
    if (composite[i]) continue;
    out.push_back(i);
    for (uint64_t j = i * i; j <= limit; j += i) composite[j] = true;
  }
  return out;
}

// What the window must hold for q = start + k, from the complete factorisation of q.
struct Expected {
  std::vector<bool> live;        // no prime factor up to 53
  std::vector<uint64_t> sigma;   // sigma(q)
  std::vector<uint64_t> rough;   // the part of q made of primes above 1223 (1 when there is none)
};

Expected factor_window(uint64_t start) {
  const uint64_t last = start + window_size - 1;
  Expected e{std::vector<bool>(window_size, true), std::vector<uint64_t>(window_size, 1),
             std::vector<uint64_t>(window_size, 1)};
  std::vector<uint64_t> rest(window_size);
  for (int32_t k = 0; k < window_size; ++k) rest[k] = start + k;
  const auto ps = primes_up_to(static_cast<uint64_t>(std::sqrt(static_cast<double>(last))) + 1);
  for (uint64_t p : ps) {
    for (uint64_t x = (start + p - 1) / p * p; x <= last; x += p) {
      const uint64_t k = x - start;
      uint64_t power = 1, s = 1;
      while (rest[k] % p == 0) {
        rest[k] /= p;
        power *= p;
        s += power;
      }
      e.sigma[k] *= s;
      if (p <= 53) e.live[k] = false;
      if (p > 1223) e.rough[k] *= power;
    }
  }
  for (int32_t k = 0; k < window_size; ++k) {
    if (rest[k] == 1) continue;  // rest is 1 or one prime above the square root
    e.sigma[k] *= rest[k] + 1;
    if (rest[k] <= 53) e.live[k] = false;
    if (rest[k] > 1223) e.rough[k] *= rest[k];
  }
  return e;
}

class WindowSieveRange : public ::testing::TestWithParam<uint64_t> {
 protected:
  static void SetUpTestSuite() { prepare_tables(); }
};

// Every entry of the window against the independent factorisation, and a sample against PARI.
TEST_P(WindowSieveRange, EveryEntryMatchesTheFactorisationOfQ) {
  const uint64_t start = range_start(GetParam());
  auto w = rejected_window();
  sieve_window(*w, start, test_rough_table());
  const Expected e = factor_window(start);
  int32_t live = 0, mismatches = 0;
  std::vector<uint64_t> sample;
  std::vector<uint64_t> sample_sigma;
  for (int32_t k = 0; k < window_size && mismatches < 10; ++k) {
    const uint64_t q = start + k;
    if (!e.live[k]) {
      if (w->window_rest[k] != 0 || w->window_q[k] != 1 || w->window_sigma[k] != 1) {
        ADD_FAILURE() << "q = " << q << " has a prime factor up to 53 but is live or changed";
        ++mismatches;
      }
      continue;
    }
    ++live;
    if (w->window_rest[k] != e.rough[k] || w->window_q[k] != q || w->window_sigma[k] != e.sigma[k]) {
      ADD_FAILURE() << "q = " << q << ": rest " << w->window_rest[k] << " (want " << e.rough[k] << "), q "
                    << w->window_q[k] << ", sigma " << w->window_sigma[k] << " (want " << e.sigma[k] << ")";
      ++mismatches;
    }
    if (live % 700 == 1) {
      sample.push_back(q);
      sample_sigma.push_back(w->window_sigma[k]);
    }
  }
  EXPECT_EQ(mismatches, 0);
  // About 0.136 of all integers have no prime factor up to 53.
  EXPECT_GT(live, 130000);
  EXPECT_LT(live, 142000);
  const auto pari = pari_sigma(sample);
  ASSERT_EQ(pari.size(), sample.size());
  for (size_t i = 0; i < sample.size(); ++i) EXPECT_EQ(static_cast<u128>(sample_sigma[i]), pari[i]) << sample[i];
}

INSTANTIATE_TEST_SUITE_P(Ranges, WindowSieveRange, ::testing::Values(0, 1, 12, 83333333, 124999999),
                         [](const auto& info) { return "range_" + std::to_string(info.param); });

class WindowSieve : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prepare_tables(); }
};

TEST_F(WindowSieve, RangeZeroStartsAtOneAndRejectsTheSmallPrimes) {
  auto w = rejected_window();
  sieve_window(*w, range_start(0), test_rough_table());
  EXPECT_EQ(w->window_rest[0], 1u);  // q = 1
  EXPECT_EQ(w->window_q[0], 1u);
  EXPECT_EQ(w->window_sigma[0], 1u);
  for (uint64_t p : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53}) EXPECT_EQ(w->window_rest[p - 1], 0u) << p;
  for (uint64_t p : {59, 61, 67, 1213, 1217, 1223}) {
    EXPECT_EQ(w->window_rest[p - 1], 1u) << p;
    EXPECT_EQ(w->window_q[p - 1], p);
    EXPECT_EQ(w->window_sigma[p - 1], p + 1);
  }
  EXPECT_EQ(w->window_rest[window_size - 1], 0u);  // q = 1,000,000
}

TEST_F(WindowSieve, PrimePowersAndLargePrimeCofactors) {
  auto w = rejected_window();
  sieve_window(*w, range_start(12), test_rough_table());
  const int32_t k = 12117361 - 12000000;  // 59^4
  EXPECT_EQ(w->window_rest[k], 1u);
  EXPECT_EQ(w->window_q[k], 12117361u);
  EXPECT_EQ(w->window_sigma[k], (59ULL * 12117361 - 1) / 58);
  // s * P with s = 59 * 61 and the prime P = 3343 above 1223: the rest is P.
  const uint64_t q = 3599ULL * 3343;  // 12,031,457
  ASSERT_EQ(q / 1000000, 12u);
  const int32_t kq = static_cast<int32_t>(q - 12000000);
  EXPECT_EQ(w->window_rest[kq], 3343u);
  EXPECT_EQ(w->window_sigma[kq], 60ULL * 62 * 3344);
}

TEST_F(WindowSieve, RefillingLeavesNoTraceOfTheEarlierRange) {
  auto a = rejected_window();
  auto b = rejected_window();
  sieve_window(*a, range_start(1), test_rough_table());
  sieve_window(*b, range_start(12), test_rough_table());
  sieve_window(*b, range_start(1), test_rough_table());
  EXPECT_EQ(std::memcmp(a.get(), b.get(), sizeof(Window)), 0);
  sieve_window(*a, range_start(1), test_rough_table());
  EXPECT_EQ(std::memcmp(a.get(), b.get(), sizeof(Window)), 0);
}

}  // namespace
