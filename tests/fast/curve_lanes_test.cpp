// The elliptic curves in lanes: the avx512 kernel's values equal those of the curves one at a time
// (ecm_curve_values) on odd numbers of 50 to 63 bits (primes, prime powers, squares of primes next
// to 2^26 and below 2^31.5, where 2^52 and 2^63 lie, balanced and unbalanced semiprimes) under
// every parameter set, in batches of both forms of its arithmetic (two limbs, and one limb when a
// batch lies below 2^52); and with every kernel set the factors the lanes give divide their numbers
// and the divisor sums built from them are PARI's.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "arith/curve_lanes.hpp"
#include "arith/factor_fast.hpp"
#include "arith/kernel_set.hpp"
#include "arith/primality_fast.hpp"
#include "support/kernel_sets.hpp"
#include "support/pari_oracle.hpp"
#include "support/prime_steps.hpp"

namespace {

uint64_t random_bits(std::mt19937_64& gen, int bits) {
  const uint64_t top = uint64_t{1} << (bits - 1);
  return top | (gen() & (top - 1));
}

// Odd composites from 2^50 to below 2^63 without a prime factor up to 1223: prime squares and
// cubes, squares of the primes next to 2^26 (both sides of 2^52) and just below 2^31.5 (next to
// 2^63), semiprimes with balanced factors and with a factor of 12 to 30 bits, products of three
// primes.
std::vector<uint64_t> wide_composites() {
  std::mt19937_64 gen(23052026);
  std::vector<uint64_t> v;
  for (uint64_t p = prev_prime(1ULL << 26), k = 0; k < 6; ++k, p = prev_prime(p)) v.push_back(p * p);
  for (uint64_t p = next_prime(1ULL << 26), k = 0; k < 6; ++k, p = next_prime(p + 2)) v.push_back(p * p);
  for (uint64_t p = prev_prime(3037000499ULL), k = 0; k < 6; ++k, p = prev_prime(p)) v.push_back(p * p);
  for (uint64_t p = next_prime(1ULL << 17), k = 0; k < 4; ++k, p = next_prime(p + 2)) v.push_back(p * p * p);
  for (uint64_t p = prev_prime(1ULL << 21), k = 0; k < 2; ++k, p = prev_prime(p)) v.push_back(p * p * p);
  for (int bits = 51; bits <= 63; ++bits) {
    for (int i = 0; i < 6; ++i) {
      const int small = i < 3 ? bits / 2 : 12 + static_cast<int>(gen() % 19);
      const uint64_t p = next_prime(random_bits(gen, small));
      const uint64_t q = next_prime(random_bits(gen, bits - small) | 1);
      const unsigned __int128 n = static_cast<unsigned __int128>(p) * q;
      if (n < (static_cast<unsigned __int128>(1) << 63) && n >= (1ULL << 50)) v.push_back(static_cast<uint64_t>(n));
    }
    const uint64_t a = next_prime(random_bits(gen, bits / 3)), b = next_prime(random_bits(gen, bits / 3));
    const uint64_t c = next_prime(random_bits(gen, bits - 2 * (bits / 3) - 1));
    const unsigned __int128 n = static_cast<unsigned __int128>(a) * b * c;
    if (n < (static_cast<unsigned __int128>(1) << 63) && n >= (1ULL << 50) && a != b) v.push_back(static_cast<uint64_t>(n));
  }
  return v;
}

// Odd numbers of 50 to 63 bits for the comparison of values: the composites above, random odd
// numbers of every length and primes next to them, primes next to 2^52 and 2^63.
std::vector<uint64_t> wide_numbers() {
  std::mt19937_64 gen(5052026);
  std::vector<uint64_t> v = wide_composites();
  for (int bits = 50; bits <= 63; ++bits) {
    for (int i = 0; i < 8; ++i) {
      const uint64_t n = random_bits(gen, bits) | 1;
      v.push_back(n);
      if (bits < 63) v.push_back(next_prime(n));
    }
  }
  for (const uint64_t e : {1ULL << 52, 1ULL << 63}) {
    for (uint64_t p = prev_prime(e), k = 0; k < 4; ++k, p = prev_prime(p)) v.push_back(p);
  }
  for (uint64_t p = next_prime(1ULL << 52), k = 0; k < 4; ++k, p = next_prime(p + 2)) v.push_back(p);
  return v;
}

// A number of lanes of one parameter set: numbers of that plan, each with its own curve.
TEST(CurveLanesKernel, Avx512ValuesEqualTheCurvesOneAtATime) {
  if (const std::string lacks = kernels_missing(KernelSetId::avx512, processor_features()); !lacks.empty()) {
    GTEST_SKIP() << "the avx512 kernels need " << lacks;
  }
  const KernelSet& k = kernel_set(KernelSetId::avx512);
  ASSERT_NE(k.curve_batch, nullptr);
  const std::vector<uint64_t> numbers = wide_numbers();
  int next_curve = 0;
  int compared = 0;
  // Each number under its own plan, every plan on the first 64 numbers, and every plan on the
  // numbers below 2^52 alone (batches the one-limb arithmetic takes).
  std::vector<uint64_t> narrow;
  for (const uint64_t n : numbers) {
    if (n < (1ULL << 52)) narrow.push_back(n);
  }
  ASSERT_GE(narrow.size(), 48u);
  for (int round = 0; round < 1 + 2 * ecm_plan_count; ++round) {
    std::vector<uint64_t> ns[ecm_plan_count];
    for (size_t i = 0; i < numbers.size(); ++i) {
      if (round == 0) ns[curve_lanes_plan(numbers[i])].push_back(numbers[i]);
      if (round > 0 && round <= ecm_plan_count && i < 64) ns[round - 1].push_back(numbers[i]);
    }
    if (round > ecm_plan_count) ns[round - 1 - ecm_plan_count] = narrow;
    for (int plan = 0; plan < ecm_plan_count; ++plan) {
      for (size_t at = 0; at < ns[plan].size(); at += curve_lanes_batch) {
        uint64_t n[curve_lanes_batch], z[curve_lanes_batch], product[curve_lanes_batch];
        int curve[curve_lanes_batch];
        for (int l = 0; l < curve_lanes_batch; ++l) {
          n[l] = ns[plan][std::min(at + l, ns[plan].size() - 1)];
          curve[l] = next_curve++ % suyama_curve_count;
        }
        k.curve_batch(plan, n, curve, z, product);
        for (int l = 0; l < curve_lanes_batch; ++l) {
          uint64_t want_z = 0, want_product = 0;
          ecm_curve_values(plan, n[l], curve[l], &want_z, &want_product);
          ASSERT_EQ(z[l], want_z) << "n " << n[l] << " plan " << plan << " curve " << curve[l];
          ASSERT_EQ(product[l], want_product) << "n " << n[l] << " plan " << plan << " curve " << curve[l];
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 600);
}

// The prime factors of n (with multiplicity) through the curve lanes of the set: each composite
// part takes batches of sixteen curves (fewer parts than lanes: the rest repeat the first), and
// find_factor only when all curves are spent. Counts the parts split by the lanes.
void factor_by_lanes(const KernelSet& k, uint64_t n, std::vector<uint64_t>& primes, int& split_by_lanes) {
  if (n == 1) return;
  if (is_prime_fast(n)) {
    primes.push_back(n);
    return;
  }
  const int plan = curve_lanes_plan(n);
  uint64_t found = 0;
  for (int c = 0; c < suyama_curve_count && found == 0; c += curve_lanes_batch) {
    const int count = std::min(curve_lanes_batch, suyama_curve_count - c);
    uint64_t ns[curve_lanes_batch], f[curve_lanes_batch];
    int curve[curve_lanes_batch];
    for (int l = 0; l < count; ++l) {
      ns[l] = n;
      curve[l] = c + l;
    }
    curve_lanes_run(k, plan, count, ns, curve, f);
    for (int l = 0; l < count && found == 0; ++l) found = f[l];
  }
  if (found != 0) {
    ++split_by_lanes;
    EXPECT_EQ(n % found, 0u) << n;
    ASSERT_GT(found, 1u);
    ASSERT_LT(found, n);
  } else {
    found = find_factor(n);
  }
  factor_by_lanes(k, found, primes, split_by_lanes);
  factor_by_lanes(k, n / found, primes, split_by_lanes);
}

class CurveLanesSets : public KernelSetTest {};

TEST_P(CurveLanesSets, FactorsDivideAndSumsArePari) {
  std::vector<uint64_t> ns = wide_composites();
  std::vector<uint64_t> ours;
  int split_by_lanes = 0;
  for (const uint64_t n : ns) {
    std::vector<uint64_t> primes;
    factor_by_lanes(kernels(), n, primes, split_by_lanes);
    std::map<uint64_t, int> powers;
    for (const uint64_t p : primes) ++powers[p];
    unsigned __int128 sigma = 1;
    for (const auto& [p, e] : powers) {
      unsigned __int128 term = 1, pe = 1;
      for (int i = 0; i < e; ++i) term += (pe *= p);
      sigma *= term;
    }
    ours.push_back(static_cast<uint64_t>(sigma));
    ASSERT_LT(sigma, static_cast<unsigned __int128>(1) << 64) << n;
  }
  const std::vector<u128> pari = pari_sigma(ns);
  ASSERT_EQ(pari.size(), ns.size());
  for (size_t i = 0; i < ns.size(); ++i) EXPECT_EQ(static_cast<u128>(ours[i]), pari[i]) << ns[i];
  // The lanes, not the fallback, split most of them.
  EXPECT_GT(split_by_lanes, static_cast<int>(ns.size()) * 3 / 4);
}

VALDRIN_KERNEL_SETS(CurveLanesSets);

}  // namespace
