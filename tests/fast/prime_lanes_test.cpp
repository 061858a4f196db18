// Both halves of Baillie-PSW on many numbers at once against strong_test_base2 and
// strong_lucas_test one by one, with every kernel set, on random odd numbers and primes of every
// size to 2^63 (below the set's bound its lane kernels, above it the interleaved chains), the numbers
// around every power of two from 2^50 on, strong pseudoprimes to base 2, strong Lucas
// pseudoprimes, Carmichael numbers, squares of primes next to 2^50, 2^52, 2^60 and 2^63 and
// products of two primes near 2^26 and 2^30, in batches of every length, and both halves together
// against PARI's isprime, also on batches that split between the kernels in chosen proportions;
// and the chains alone on batches of every length.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "arith/primality_fast.hpp"
#include "arith/montgomery.hpp"
#include "arith/prime_chains.hpp"
#include "arith/prime_lanes.hpp"
#include "number_classes.hpp"
#include "support/prime_steps.hpp"
#ifndef VALDRIN_NO_PARI  // the Windows build under Wine has no PARI/GP to ask
#include "support/pari_oracle.hpp"
#endif
#include "support/kernel_sets.hpp"

namespace {

std::vector<uint64_t> test_numbers() {
  std::mt19937_64 gen(20261222);
  std::vector<uint64_t> v;
  for (int bits = 3; bits <= 63; ++bits) {
    for (int i = 0; i < 400; ++i) {
      const uint64_t top = uint64_t{1} << (bits - 1);
      uint64_t n = (top | (gen() & (top - 1))) | 1;
      if (n < 3) n = 3;
      v.push_back(n);
      // The next prime above it, so that about half the numbers pass.
      uint64_t p = n;
      while (!is_prime_fast(p)) p += 2;
      v.push_back(p);
    }
  }
  for (uint64_t e = (1ULL << 50) - 201; e < (1ULL << 50) + 201; e += 2) v.push_back(e);
  for (int k = 51; k <= 63; ++k) {
    for (uint64_t e = (1ULL << k) - 41; e < (1ULL << k) + 41; e += 2) v.push_back(e);
  }
  v.push_back(UINT64_MAX);
  v.push_back(UINT64_MAX - 58);  // 2^64 - 59, the largest 64-bit prime
  // Squares of primes from 2^25 to 2^31.5 and products of two primes near 2^30 (both fail).
  for (uint64_t p : {33554467ULL, 1073741789ULL, 1073741827ULL, 3037000493ULL}) v.push_back(p * p);
  for (uint64_t p = 1073741789ULL, q = 1073741827ULL, k = 0; k < 200; ++k) {
    v.push_back(p * q);
    do p -= 2; while (!is_prime_fast(p));
    do q += 2; while (!is_prime_fast(q));
  }
  // Strong pseudoprimes to base 2 (they must pass, unlike most composites).
  for (const uint64_t n : {2047ULL, 3277ULL, 4033ULL, 4681ULL, 8321ULL, 15841ULL, 29341ULL, 42799ULL, 49141ULL,
                           52633ULL, 65281ULL, 74665ULL, 80581ULL, 85489ULL, 88357ULL, 90751ULL}) {
    v.push_back(n);
  }
  for (const uint64_t n : strong_pseudoprimes()) v.push_back(n);
  // Strong Lucas pseudoprimes (Selfridge's parameters), and squares, which have no D.
  for (const uint64_t n : {5459ULL, 5777ULL, 10877ULL, 16109ULL, 18971ULL, 22499ULL, 24569ULL, 25199ULL, 40309ULL,
                           58519ULL, 75077ULL, 97439ULL}) {
    v.push_back(n);
  }
  for (const uint64_t p : {1229ULL, 32749ULL, 1048573ULL, 33554393ULL}) v.push_back(p * p);
  // Squares of the primes next to 2^26 and 2^31.5, the bounds of the 52-bit lanes and of 2^63:
  // 67108859^2 < 2^52 < 67108879^2, 3037000453^2 < 3037000493^2 < 2^63.
  for (const uint64_t p : {67108837ULL, 67108859ULL, 67108879ULL, 67108913ULL, 3037000453ULL}) v.push_back(p * p);
  v.push_back(67108859ULL * 67108879ULL);
  std::shuffle(v.begin(), v.end(), gen);
  return v;
}

using PrimeLanes = KernelSetTest;

TEST_P(PrimeLanes, AnswersEqualTheOneByOneTests) {
  const std::vector<uint64_t> v = test_numbers();
  size_t at = 0;
  int passed = 0, lucas_passed = 0;
  for (int batch = 1; at < v.size(); batch = batch % prime_lanes_batch + 1) {
    const int count = static_cast<int>(std::min<size_t>(batch, v.size() - at));
    bool got[prime_lanes_batch], lucas[prime_lanes_batch];
    strong_test_base2_lanes(kernels(), v.data() + at, count, got);
    strong_lucas_test_lanes(kernels(), v.data() + at, count, lucas);
    for (int i = 0; i < count; ++i) {
      const uint64_t n = v[at + i];
      const MontModulus m = mont_setup(n);
      ASSERT_EQ(got[i], strong_test_base2(m)) << n << " in a batch of " << count;
      ASSERT_EQ(lucas[i], strong_lucas_test(m)) << n << " in a batch of " << count;
      passed += got[i];
      lucas_passed += lucas[i];
    }
    at += count;
  }
  EXPECT_GT(passed, static_cast<int>(v.size() / 3));
  EXPECT_GT(lucas_passed, static_cast<int>(v.size() / 3));
}

#ifndef VALDRIN_NO_PARI
// Both halves together in every set, against PARI's proven primality on the same numbers.
TEST_P(PrimeLanes, BothHalvesTogetherAgreeWithPari) {
  const std::vector<uint64_t> v = test_numbers();
  const std::vector<bool> pari = pari_isprime(v);
  ASSERT_EQ(pari.size(), v.size());
  for (size_t at = 0; at < v.size(); at += prime_lanes_batch) {
    const int count = static_cast<int>(std::min<size_t>(prime_lanes_batch, v.size() - at));
    bool base2[prime_lanes_batch], lucas[prime_lanes_batch];
    strong_test_base2_lanes(kernels(), v.data() + at, count, base2);
    strong_lucas_test_lanes(kernels(), v.data() + at, count, lucas);
    for (int i = 0; i < count; ++i) ASSERT_EQ(base2[i] && lucas[i], pari[at + i]) << v[at + i];
  }
}

// Batches whose numbers split between the kernels as the table says: how many lie below 2^50
// (every set's narrow lanes), in [2^50, 2^52) (the avx512 one-limb lanes, the chains otherwise),
// in [2^52, 2^63) (the avx512 two-limb lanes) and from 2^63 on (the chains), so that each kernel
// gets whole and partly filled vectors, counts above one call of the chains or the Lucas ladder,
// a single number among idle lanes, or nothing. Both halves against PARI.
TEST_P(PrimeLanes, BatchesSplitBetweenTheKernelsAgreeWithPari) {
  struct Fill {
    int below_50, below_52, below_63, above_63;
  };
  const Fill fills[] = {{32, 0, 0, 0},  {0, 32, 0, 0}, {0, 0, 32, 0}, {0, 0, 0, 32}, {31, 1, 0, 0},
                        {24, 1, 0, 0},  {3, 0, 0, 0},  {1, 0, 31, 0}, {9, 0, 23, 0}, {0, 0, 17, 0},
                        {0, 0, 1, 0},   {17, 8, 7, 0}, {0, 25, 0, 7}, {5, 3, 13, 11}, {0, 9, 15, 8},
                        {15, 0, 0, 17}};
  // Each range's numbers: random odd ones with the next prime after each, strong pseudoprimes and
  // Carmichael numbers, and the primes and squares of primes next to the range's ends.
  const uint64_t ends[] = {3, 1ULL << 50, 1ULL << 52, 1ULL << 63, UINT64_MAX};
  std::mt19937_64 gen(20261225);
  std::vector<uint64_t> pools[4];
  for (int r = 0; r < 4; ++r) {
    const uint64_t lo = ends[r], hi = ends[r + 1];
    std::vector<uint64_t>& pool = pools[r];
    while (pool.size() < 240) {
      const uint64_t n = (lo + gen() % (hi - lo)) | 1;
      pool.push_back(n);
      if (const uint64_t p = next_prime(n); p > n && p < hi) pool.push_back(p);
    }
    for (const uint64_t n : strong_pseudoprimes()) {
      if (n >= lo && n < hi) pool.push_back(n);
    }
  }
  for (int r = 1; r < 4; ++r) {
    const uint64_t e = ends[r];
    for (const uint64_t n : {prev_prime(e), e - 1}) pools[r - 1].push_back(n);
    for (const uint64_t n : {next_prime(e), e + 1}) pools[r].push_back(n);
  }
  // 2^50 < 33554467^2, 67108859^2 < 2^52 < 67108879^2, 3037000493^2 < 2^63 < 3037000507^2.
  pools[1].push_back(33554467ULL * 33554467ULL);
  pools[1].push_back(67108859ULL * 67108859ULL);
  pools[2].push_back(67108879ULL * 67108879ULL);
  pools[2].push_back(3037000493ULL * 3037000493ULL);
  pools[3].push_back(3037000507ULL * 3037000507ULL);
  for (std::vector<uint64_t>& pool : pools) std::shuffle(pool.begin(), pool.end(), gen);

  // Every fill eight times over, each time with further numbers of the pools.
  std::vector<std::vector<uint64_t>> batches;
  size_t taken[4] = {};
  for (int round = 0; round < 8; ++round) {
    for (const Fill& f : fills) {
      std::vector<uint64_t> b;
      const int want[4] = {f.below_50, f.below_52, f.below_63, f.above_63};
      for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < want[r]; ++k) b.push_back(pools[r][taken[r]++ % pools[r].size()]);
      }
      ASSERT_LE(b.size(), static_cast<size_t>(prime_lanes_batch));
      std::shuffle(b.begin(), b.end(), gen);
      batches.push_back(b);
    }
  }
  std::vector<uint64_t> all;
  for (const std::vector<uint64_t>& b : batches) all.insert(all.end(), b.begin(), b.end());
  const std::vector<bool> strong = pari_is_strong_prp(all, {2});
  const std::vector<bool> prime = pari_isprime(all);
  ASSERT_EQ(strong.size(), all.size());
  ASSERT_EQ(prime.size(), all.size());
  size_t at = 0;
  for (const std::vector<uint64_t>& b : batches) {
    const int count = static_cast<int>(b.size());
    bool base2[prime_lanes_batch], lucas[prime_lanes_batch];
    strong_test_base2_lanes(kernels(), b.data(), count, base2);
    strong_lucas_test_lanes(kernels(), b.data(), count, lucas);
    for (int i = 0; i < count; ++i, ++at) {
      ASSERT_EQ(base2[i], strong[at]) << b[i] << " in a batch of " << count;
      ASSERT_EQ(base2[i] && lucas[i], prime[at]) << b[i] << " in a batch of " << count;
    }
  }
}
#endif

// The chains alone, on the numbers from 2^50 on (above the avx2 lanes' bound), in batches of every length 1 to 16
// whose numbers differ in size (their exponents have different lengths).
TEST(PrimeChains, AnswersEqualTheOneByOneTest) {
  std::vector<uint64_t> v;
  for (const uint64_t n : test_numbers()) {
    if (n >= (1ULL << 50)) v.push_back(n);
  }
  size_t at = 0;
  for (int batch = 1; at < v.size(); batch = batch % prime_chains_batch + 1) {
    const int count = static_cast<int>(std::min<size_t>(batch, v.size() - at));
    bool got[prime_chains_batch];
    strong_test_base2_chains(v.data() + at, count, got);
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(got[i], strong_test_base2(mont_setup(v[at + i]))) << v[at + i] << " in a batch of " << count;
    }
    at += count;
  }
}

// Known answers of both halves: pseudoprimes pass the half they fool, their neighbours and squares
// fail. 2049 = 3 * 683, 3279 = 3 * 1093, 5461 = 43 * 127; 2^50 + 1 is divisible by 5;
// 2^50 - 27 is prime, 2^50 - 25 = 3 * 7 * 19 * 641 * 17449 * 252289 is not.
TEST_P(PrimeLanes, PseudoprimesPassTheirHalfAndNeighboursFail) {
  struct Known {
    uint64_t n;
    bool base2, lucas;
  };
  const Known known[] = {{2047, true, false},          {2049, false, false},
                         {3277, true, false},          {3279, false, false},
                         {5459, false, true},          {5461, false, false},
                         {1229ULL * 1229ULL, false, false}, {(1ULL << 50) | 1, false, false},
                         {1125899906842597ULL, true, true}, {1125899906842599ULL, false, false}};
  constexpr int count = sizeof known / sizeof known[0];
  uint64_t n[count];
  for (int i = 0; i < count; ++i) n[i] = known[i].n;
  bool base2[count], lucas[count];
  strong_test_base2_lanes(kernels(), n, count, base2);
  strong_lucas_test_lanes(kernels(), n, count, lucas);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(base2[i], known[i].base2) << n[i];
    EXPECT_EQ(lucas[i], known[i].lucas) << n[i];
  }
}

VALDRIN_KERNEL_SETS(PrimeLanes);

}  // namespace
