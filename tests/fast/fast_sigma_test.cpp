// The fast divisor sums: against a divisor sieve, sigma_trial and PARI on every number class,
// the contract of the rest hook, and the abundance exit against the reference rule.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "arith/divisor_sum.hpp"
#include "arith/divisor_sum_fast.hpp"
#include "arith/small_primes.hpp"
#include "arith/test_sizes.hpp"
#include "abundance_rule.hpp"
#include "number_classes.hpp"
#include "support/kernel_sets.hpp"
#include "support/pari_oracle.hpp"

namespace {

// The scan's abundance exit alone: sigma_fast_bounded with no limit to prove.
bool abundance_exit(const KernelSet& kernels, uint64_t t, RestSigma rest, uint64_t* sigma) {
  return sigma_fast_bounded(kernels, t, UINT64_MAX, true, rest, sigma) == SigmaExit::abundant_part;
}

using FastSigma = KernelSetTest;
VALDRIN_KERNEL_SETS(FastSigma);

TEST_P(FastSigma, AgreesWithADivisorSieve) {
  const uint64_t limit = scaled(3000000);
  std::vector<uint64_t> sum(limit + 1, 0);
  for (uint64_t d = 1; d <= limit; ++d) {
    for (uint64_t m = d; m <= limit; m += d) sum[m] += d;
  }
  for (uint64_t n = 1; n <= limit; ++n) {
    ASSERT_EQ(sigma_fast(kernels(), n, {}), sum[n]) << n;
    if (rough_part(n) == n) {
      ASSERT_EQ(sigma_rough_fast(n, {}), sum[n]) << n;
    }
  }
}

TEST_P(FastSigma, EdgeValues) {
  EXPECT_EQ(sigma_fast(kernels(), 1, {}), 1u);
  EXPECT_EQ(sigma_rough_fast(1, {}), 1u);
  for (int k = 1; k <= 62; ++k) EXPECT_EQ(sigma_fast(kernels(), 1ULL << k, {}), (1ULL << (k + 1)) - 1) << k;
  EXPECT_EQ(sigma_fast(kernels(), 1223ULL * 1223 * 1223 * 6, {}), 12ULL * (1 + 1223 + 1223ULL * 1223 + 1223ULL * 1223 * 1223));
  EXPECT_EQ(sigma_rough_fast(1229ULL * 1229 * 1229, {}), 1857843660u);
}

// Every class of the comparison against PARI, a few thousand of each, in every kernel set the
// processor runs (one PARI run for all of them).
TEST(FastSigmaPari, AgreesWithPariOnEveryClass) {
  std::vector<uint64_t> ns;
  for (uint64_t n : even_16_digit(scaled(5000), 20)) ns.push_back(n);
  for (uint64_t n : mixed_17_digit(scaled(5000), 25)) ns.push_back(n);
  for (uint64_t n : semiprimes_8_digit(scaled(5000), 21)) ns.push_back(n);
  for (uint64_t n : rough_prime_powers(scaled(3000), 22)) ns.push_back(n);
  for (uint64_t n : products_2_26_2_32(scaled(3000), 23)) ns.push_back(n);
  for (uint64_t n : rough_random(scaled(10000), 24)) ns.push_back(n);
  for (uint64_t n : strong_pseudoprimes()) ns.push_back(n);
  const auto pari = pari_sigma(ns);
  ASSERT_EQ(pari.size(), ns.size());
  for (size_t i = 0; i < ns.size(); ++i) {
    for (const KernelSet* k : runnable_kernel_sets()) {
      ASSERT_EQ(static_cast<u128>(sigma_fast(*k, ns[i], {})), pari[i]) << ns[i] << " in the " << k->name << " kernels";
    }
    const uint64_t r = rough_part(ns[i]);
    if (r == ns[i]) {
      ASSERT_EQ(static_cast<u128>(sigma_rough_fast(r, {})), pari[i]) << ns[i];
    }
  }
}

TEST_P(FastSigma, AgreesWithSigmaTrialOnEveryClass) {
  std::vector<uint64_t> ns;
  for (uint64_t n : even_16_digit(scaled(50000), 30)) ns.push_back(n);
  for (uint64_t n : semiprimes_8_digit(scaled(5000), 31)) ns.push_back(n);
  for (uint64_t n : rough_prime_powers(scaled(20000), 32)) ns.push_back(n);
  for (uint64_t n : products_2_26_2_32(scaled(1000), 33)) ns.push_back(n);
  for (uint64_t n : strong_pseudoprimes()) ns.push_back(n);
  for (uint64_t n : ns) ASSERT_EQ(sigma_fast(kernels(), n, {}), sigma_trial(n)) << n;
}

// The trial division of a set with a mask kernel and the scalar one prime at a time: the same
// sums and the same exits, on
// numbers made of many small prime powers (each prime of the 200 and its powers, products of
// several of them) of every size to 2^63, around 2^52, where the vector form starts folding the
// number, and around every power of two above. Up to 2^59 the whole sums are compared, above it
// the trial-division half (the bounded sums' domain ends there).
TEST_P(FastSigma, TrialDivisionEqualsTheScalarSet) {
  if (kernels().small_prime_mask == nullptr) GTEST_SKIP() << "the set divides one prime at a time itself";
  const KernelSet& scalar = scalar_set();
  std::vector<uint64_t> ns;
  uint64_t seed = 20261222;
  const auto next = [&] { return seed = seed * 6364136223846793005ULL + 1442695040888963407ULL; };
  for (size_t i = 0; i < scaled(200000); ++i) {
    uint64_t n = 1;
    const int factors = 1 + static_cast<int>(next() >> 61);
    for (int f = 0; f < factors; ++f) {
      const uint64_t p = small_primes[static_cast<int>((next() >> 33) % trial_prime_count)];
      if (n < (uint64_t{1} << 40) / p) n *= p;
      if (next() >> 63 && n < (uint64_t{1} << 40) / p) n *= p;
    }
    const uint64_t scale = (next() >> (40 - 20 * (i % 2))) | 1;  // to about 2^44 or 2^64
    if (n < UINT64_MAX / 64 / scale) n *= scale;
    ns.push_back(n);
    ns.push_back(n * (1 + (next() & 15)));
  }
  for (uint64_t e = (uint64_t{1} << 52) - 3000; e < (uint64_t{1} << 52) + 3000; ++e) ns.push_back(e);
  for (int k = 53; k <= 63; ++k) {
    for (uint64_t e = (uint64_t{1} << k) - 300; e < (uint64_t{1} << k) + 300; ++e) ns.push_back(e);
  }
  for (uint64_t p : {3ULL, 5ULL, 1223ULL}) {
    for (uint64_t x = p; x < (uint64_t{1} << 63); x *= p) ns.push_back(x);
  }
  for (uint64_t n : ns) {
    if (n < 2 || n >= (uint64_t{1} << 63)) continue;
    if (n >= (uint64_t{1} << 59)) {
      for (const bool abundance_exit : {false, true}) {
        uint64_t plain_d = 0, plain_rest = 0, vector_d = 0, vector_rest = 0;
        const SigmaExit plain_exit =
            sigma_small_part_bounded(scalar, n, UINT64_MAX, abundance_exit, &plain_d, &plain_rest);
        ASSERT_EQ(sigma_small_part_bounded(kernels(), n, UINT64_MAX, abundance_exit, &vector_d, &vector_rest),
                  plain_exit)
            << n;
        ASSERT_EQ(vector_d, plain_d) << n;
        ASSERT_EQ(vector_rest, plain_rest) << n;
      }
      continue;
    }
    uint64_t plain_sigma = 0, plain_bounded = 0;
    const uint64_t plain = sigma_fast(scalar, n, {});
    const bool plain_abundant = abundance_exit(scalar, n, {}, &plain_sigma);
    const SigmaExit plain_exit = sigma_fast_bounded(scalar, n, 2 * n, false, {}, &plain_bounded);
    uint64_t vector_sigma = 0, vector_bounded = 0;
    ASSERT_EQ(sigma_fast(kernels(), n, {}), plain) << n;
    ASSERT_EQ(abundance_exit(kernels(), n, {}, &vector_sigma), plain_abundant) << n;
    ASSERT_EQ(vector_sigma, plain_sigma) << n;
    ASSERT_EQ(sigma_fast_bounded(kernels(), n, 2 * n, false, {}, &vector_bounded), plain_exit) << n;
    ASSERT_EQ(vector_bounded, plain_bounded) << n;
    if (n < 100000000000000ULL && n % 7 == 0) {
      ASSERT_EQ(plain, sigma_trial(n)) << n;
    }
  }
}

// The rest hook sees only proper, pairwise coprime divisors whose product is the number, and the
// result is the same as without a hook.
std::vector<uint64_t> parts_seen;
uint64_t recording_rest(uint64_t a) {
  parts_seen.push_back(a);
  return sigma_rough_fast(a, {});
}

TEST_P(FastSigma, RestHookGetsCoprimeProperParts) {
  std::vector<uint64_t> ns = semiprimes_8_digit(200, 40);
  for (uint64_t n : rough_random(2000, 41)) ns.push_back(n);
  for (uint64_t n : rough_prime_powers(200, 42)) ns.push_back(n);
  ns.push_back(1229ULL * 1229 * 1231);  // a repeated prime: factored completely, no hook
  size_t split = 0;
  for (uint64_t n : ns) {
    SCOPED_TRACE(n);
    parts_seen.clear();
    ASSERT_EQ(sigma_rough_fast(n, rest_sigma_of<recording_rest>()), sigma_rough_fast(n, {}));
    if (parts_seen.empty()) continue;
    ++split;
    ASSERT_EQ(parts_seen.size(), 2u);
    EXPECT_GT(parts_seen[0], 1u);
    EXPECT_GT(parts_seen[1], 1u);
    EXPECT_EQ(parts_seen[0] * parts_seen[1], n);
    EXPECT_EQ(std::gcd(parts_seen[0], parts_seen[1]), 1u);
  }
  EXPECT_GT(split, 200u);
  // sigma_fast hands the whole rough rest over once.
  parts_seen.clear();
  EXPECT_EQ(sigma_fast(kernels(), 6ULL * 1229 * 1231, rest_sigma_of<recording_rest>()), 12ULL * 1230 * 1232);
  EXPECT_EQ(parts_seen, std::vector<uint64_t>{1229ULL * 1231});
  parts_seen.clear();
  EXPECT_EQ(sigma_fast(kernels(), 6ULL * 1223, rest_sigma_of<recording_rest>()), 12ULL * 1224);
  EXPECT_TRUE(parts_seen.empty());
}

TEST_P(FastSigma, AbundanceExitFollowsTheReferenceRule) {
  std::vector<uint64_t> ts = even_16_digit(scaled(100000), 50);
  for (uint64_t k = 1; k < scaled(20000); ++k) {
    ts.push_back(945 * (2 * k + 1));  // odd abundant numbers
    ts.push_back(12 * k);
    ts.push_back(2 * k * 1000003);    // deficient parts followed by a large prime
  }
  for (uint64_t n : strong_pseudoprimes()) ts.push_back(2 * n);
  size_t exits = 0, sums = 0;
  for (uint64_t t : ts) {
    SCOPED_TRACE(t);
    uint64_t s = 0;
    const bool exited = abundance_exit(kernels(), t, {}, &s);
    ASSERT_EQ(exited, reference_exits(t));
    if (exited) {
      ++exits;
      ASSERT_EQ(s, 0u);  // untouched
    } else {
      ++sums;
      ASSERT_EQ(s, sigma_trial(t));
    }
  }
  EXPECT_GT(exits, ts.size() / 10);
  EXPECT_GT(sums, ts.size() / 10);
}

}  // namespace
