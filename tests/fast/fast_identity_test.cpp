// The fast divisor sums equal sigma_trial on a million numbers of each benchmark class (even
// 16-digit numbers, products of two 8-digit primes) and on large samples of the adversarial
// classes, with a PARI check on a subset of each.
#include <gtest/gtest.h>

#include <vector>

#include "arith/divisor_sum.hpp"
#include "arith/divisor_sum_fast.hpp"
#include "arith/kernel_set.hpp"
#include "number_classes.hpp"
#include "support/pari_oracle.hpp"

namespace {

class FastIdentity : public ::testing::Test {};

// sigma_fast against sigma_trial on all of ns and against PARI on the first pari_count.
void expect_identity(const std::vector<uint64_t>& ns, size_t pari_count) {
  for (uint64_t n : ns) ASSERT_EQ(sigma_fast(processor_kernels(), n, {}), sigma_trial(n)) << n;
  const std::vector<uint64_t> head(ns.begin(), ns.begin() + static_cast<std::ptrdiff_t>(std::min(pari_count, ns.size())));
  const auto pari = pari_sigma(head);
  ASSERT_EQ(pari.size(), head.size());
  for (size_t i = 0; i < head.size(); ++i) ASSERT_EQ(static_cast<u128>(sigma_fast(processor_kernels(), head[i], {})), pari[i]) << head[i];
}

TEST_F(FastIdentity, EvenSixteenDigitMillion) { expect_identity(even_16_digit(1000000, 100), 20000); }

// A million semiprimes in eight parts of 125,000 (the plain path needs about 0.13 ms for each).
class FastIdentitySemiprimes : public FastIdentity, public ::testing::WithParamInterface<int> {};
TEST_P(FastIdentitySemiprimes, EighthOfAMillion) { expect_identity(semiprimes_8_digit(125000, 200 + GetParam()), 2500); }
INSTANTIATE_TEST_SUITE_P(Parts, FastIdentitySemiprimes, ::testing::Range(0, 8));

TEST_F(FastIdentity, RoughPrimePowers) { expect_identity(rough_prime_powers(200000, 300), 20000); }

TEST_F(FastIdentity, ProductsNear2To26And2To32) { expect_identity(products_2_26_2_32(40000, 400), 10000); }

TEST_F(FastIdentity, RandomRoughNumbers) { expect_identity(rough_random(200000, 500), 20000); }

}  // namespace
