// The divisor sums of the search's fast path (sigma_scan and sigma_cofactor with the rough table
// as the hook for small parts, and the bounded sum that ends the factoring early) against
// sigma_trial and against sums known from the construction of the numbers, on a million numbers of
// each benchmark class and on the adversarial classes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "arith/divisor_sum.hpp"
#include "arith/divisor_sum_fast.hpp"
#include "arith/kernel_set.hpp"
#include "abundance_rule.hpp"
#include "number_classes.hpp"
#include "rough/cofactor_sum.hpp"
#include "search/scan_paths.hpp"
#include "search_support.hpp"

namespace {

// sigma(x) as the fast path takes it: sigma_fast with the rough rests from the table.
uint64_t sigma_scan_fast(const KernelSet& kernels, const RoughTable& table, uint64_t x) {
  return sigma_fast(kernels, x, cofactor_sum_fast(table));
}

class FastPathSigma : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prepare_tables(); }
};

// The primes of [lo, hi) by a sieve of the odd numbers.
std::vector<uint64_t> primes_between(uint64_t lo, uint64_t hi) {
  std::vector<bool> composite(hi / 2, false);  // index i stands for 2i + 1
  for (uint64_t p = 3; p * p < hi; p += 2) {
    if (composite[p / 2]) continue;
    for (uint64_t m = p * p; m < hi; m += 2 * p) composite[m / 2] = true;
  }
  std::vector<uint64_t> out;
  for (uint64_t n = lo | 1; n < hi; n += 2) {
    if (!composite[n / 2]) out.push_back(n);
  }
  return out;
}

TEST_F(FastPathSigma, EvenSixteenDigitMillionEqualsSigmaTrial) {
  for (uint64_t n : even_16_digit(1000000, 700)) ASSERT_EQ(sigma_scan_fast(processor_kernels(), test_rough_table(), n), sigma_trial(n)) << n;
}

// p * q for primes of [10^7, 10^8): sigma is (p + 1)(q + 1), or 1 + p + p^2 when p = q. By turns
// p * q goes to sigma_cofactor and 2 * p * q to sigma_scan; the first thousand are also checked
// with sigma_trial.
TEST_F(FastPathSigma, EightDigitSemiprimesMillionEqualKnownSums) {
  const std::vector<uint64_t> ps = primes_between(10000000, 100000000);
  ASSERT_EQ(ps.size(), 5096876u);  // pi(10^8) - pi(10^7)
  std::mt19937_64 rng(701);
  for (int i = 0; i < 1000000; ++i) {
    const uint64_t p = ps[rng() % ps.size()];
    const uint64_t q = ps[rng() % ps.size()];
    const uint64_t want = p == q ? 1 + p + p * p : (p + 1) * (q + 1);
    if (i % 2 == 0) {
      ASSERT_EQ(sigma_cofactor_fast(test_rough_table(), p * q), want) << p << " * " << q;
    } else {
      ASSERT_EQ(sigma_scan_fast(processor_kernels(), test_rough_table(), 2 * p * q), 3 * want) << p << " * " << q;
    }
    if (i < 1000) {
      ASSERT_EQ(sigma_trial(p * q), want) << p << " * " << q;
    }
  }
}

// The adversarial classes, rough and with small factors in front, through both entry points.
TEST_F(FastPathSigma, AdversarialClassesEqualSigmaTrial) {
  std::vector<uint64_t> rough;
  for (uint64_t n : rough_prime_powers(100000, 710)) rough.push_back(n);
  for (uint64_t n : products_2_26_2_32(20000, 711)) rough.push_back(n);
  for (uint64_t n : rough_random(100000, 712)) rough.push_back(n);
  for (uint64_t n : strong_pseudoprimes()) rough.push_back(rough_part(n));
  // Just above the table's last entry, where the parts of a split come back to the table.
  for (uint64_t n = 727002560; n < 727202560; n += 2) {
    if (rough_part(n) == n) rough.push_back(n);
  }
  for (uint64_t n : rough) {
    if (n == 1 || n >= 1000000000000000000ULL) continue;  // sigma_trial is exact below 10^18
    const uint64_t want = sigma_trial(n);
    ASSERT_EQ(sigma_cofactor_fast(test_rough_table(), n), want) << n;
    ASSERT_EQ(sigma_scan_fast(processor_kernels(), test_rough_table(), n), want) << n;
    if (n < (1ULL << 58)) {
      ASSERT_EQ(sigma_scan_fast(processor_kernels(), test_rough_table(), 24 * n), 60 * want) << n;
    }
    if (n < (1ULL << 46)) {
      ASSERT_EQ(sigma_scan_fast(processor_kernels(), test_rough_table(), 1223 * 59 * n), 1224 * 60 * want) << n;
    }
  }
}

// sigma_fast_bounded with limits on both sides of sigma(n): an exit claims sigma(n) >= limit (and,
// for abundant_part, exactly the abundance rule, reference_exits), and every other answer is
// exact.
TEST_F(FastPathSigma, BoundedSumExitsOnlyAtOrAboveTheLimit) {
  std::vector<uint64_t> ns = even_16_digit(300000, 720);
  for (uint64_t n : semiprimes_8_digit(2000, 721)) ns.push_back(6 * n);
  for (uint64_t n : rough_random(20000, 722)) ns.push_back(n >> 4 | 1);
  for (uint64_t k = 1; k < 20000; ++k) ns.push_back(12 * k * 1000003);
  size_t limit_exits = 0, exact_at_or_above = 0;
  for (size_t i = 0; i < ns.size(); ++i) {
    const uint64_t n = ns[i];
    SCOPED_TRACE(n);
    const uint64_t sigma = sigma_trial(n);
    // Limits just below, at and just above sigma(n), and the two limits of the scan: 2n (for t)
    // and n + (sigma(n) - n) (for a term whose successor is the bound).
    const uint64_t limits[] = {sigma - sigma / 64, sigma - 1, sigma, sigma + 1, sigma + sigma / 64, 2 * n};
    for (uint64_t limit : limits) {
      for (bool abundance : {false, true}) {
        uint64_t got = 0;
        const SigmaExit e = sigma_fast_bounded(processor_kernels(), n, limit, abundance, cofactor_sum_fast(test_rough_table()), &got);
        const bool abundant_prefix = reference_exits(n);
        if (e == SigmaExit::exact) {
          ASSERT_EQ(got, sigma) << limit;
          ASSERT_FALSE(abundance && abundant_prefix) << limit;
          if (sigma >= limit) ++exact_at_or_above;
        } else if (e == SigmaExit::abundant_part) {
          ASSERT_TRUE(abundance) << limit;
          ASSERT_TRUE(abundant_prefix) << limit;
          ASSERT_GT(sigma, 2 * n) << limit;
        } else {
          ASSERT_GE(sigma, limit);
          ASSERT_FALSE(abundance && abundant_prefix) << limit;
          ++limit_exits;
        }
      }
    }
  }
  // Both outcomes occur often: the bound proves many limits, and misses many others.
  EXPECT_GT(limit_exits, ns.size());
  EXPECT_GT(exact_at_or_above, ns.size() / 4);
}

// The plain path of sigma_scan and sigma_cofactor is still there, and agrees.
TEST_F(FastPathSigma, PlainPathAgrees) {
  std::vector<uint64_t> ns = even_16_digit(3000, 730);
  for (uint64_t n : rough_random(3000, 731)) ns.push_back(n);
  for (uint64_t n : ns) {
    const uint64_t fast = sigma_scan_fast(processor_kernels(), test_rough_table(), n);
    const uint64_t fast_rough = rough_part(n) == n ? sigma_cofactor_fast(test_rough_table(), n) : 0;
    ASSERT_EQ(sigma_scan(test_rough_table(), n), fast) << n;
    if (rough_part(n) == n) {
      ASSERT_EQ(sigma_cofactor(test_rough_table(), n), fast_rough) << n;
    }
  }
}

}  // namespace
