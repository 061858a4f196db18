// The many-slot rho search, with every kernel set: its walks against plain 128-bit arithmetic
// (which proves the double-precision reduction exact up to 2^50), every result a proper divisor
// of rough composites of every shape whatever the other slots hold and however the steps are
// split, the same results from every set under the same calls, and the step budget.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

#include "arith/primality_fast.hpp"
#include "arith/rho_lanes.hpp"
#include "arith/rho_lanes_probe.hpp"
#include "arith/test_sizes.hpp"
#include "support/kernel_sets.hpp"

namespace {

bool proper_divisor(uint64_t d, uint64_t n) { return d > 1 && d < n && n % d == 0; }

uint64_t random_prime(std::mt19937_64& rng, int bits) {
  const uint64_t lo = bits <= 11 ? 1229 : 1ULL << (bits - 1);
  const uint64_t hi = 1ULL << bits;
  for (;;) {
    const uint64_t p = (lo + rng() % (hi - lo)) | 1;
    if (is_prime_fast(p)) return p;
  }
}

uint64_t prime_below(uint64_t x) {
  x = (x - 1) | 1;
  while (!is_prime_fast(x)) x -= 2;
  return x;
}

// Odd composites below 2^50 without a prime factor up to 1223: balanced and unbalanced products
// of two primes, products of three, prime squares and cubes, of 21 to 50 bits, and the largest
// of each shape below 2^50.
std::vector<uint64_t> rough_composites(size_t count, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<uint64_t> out;
  while (out.size() < count) {
    const int bits = 21 + static_cast<int>(rng() % 30);  // bit length of the product, about
    uint64_t n = 0;
    switch (out.size() % 5) {
      case 0: n = random_prime(rng, bits / 2) * random_prime(rng, bits - bits / 2); break;
      case 1: {
        const int small = 11 + static_cast<int>(rng() % (bits / 2 - 9));
        n = random_prime(rng, small) * random_prime(rng, bits - small);
        break;
      }
      case 2: {
        const int a = bits / 3 < 11 ? 11 : bits / 3;
        n = random_prime(rng, a) * random_prime(rng, a) * random_prime(rng, bits - 2 * a < 11 ? 11 : bits - 2 * a);
        break;
      }
      case 3: {
        const uint64_t p = random_prime(rng, bits / 2 < 11 ? 11 : bits / 2);
        n = p * p;
        break;
      }
      case 4: {
        const uint64_t p = random_prime(rng, 11 + static_cast<int>(rng() % 6));
        n = p * p * p;
        break;
      }
    }
    if (n < (1ULL << 50)) out.push_back(n);  // every set takes these
  }
  const uint64_t p25 = prime_below(1ULL << 25);
  out.push_back(p25 * p25);                                    // largest prime square below 2^50
  out.push_back(p25 * prime_below((1ULL << 50) / p25));        // balanced, just below 2^50
  out.push_back(1229 * prime_below((1ULL << 50) / 1229));      // the smallest factor possible
  const uint64_t c = prime_below(104032);                      // 104032^3 > 2^50
  out.push_back(c * c * c);
  return out;
}

// Every number through the slots the way the scheduler does it: free slots refilled after each
// call, with varying step counts per call (so slots start at every point between two gcds).
std::vector<uint64_t> run_all(RhoLanes& lanes, const std::vector<uint64_t>& ns, uint64_t budget,
                              const std::vector<int>& step_counts = {64, 32, 128, 100, 7}) {
  std::vector<uint64_t> results(ns.size(), 0);
  int owner[rho_lane_slots];
  size_t next = 0;
  for (size_t call = 0; next < ns.size() || lanes.busy_count() > 0; ++call) {
    for (int s = 0; s < rho_lane_slots && next < ns.size(); ++s) {
      if (lanes.busy(s)) continue;
      owner[s] = static_cast<int>(next);
      lanes.start(s, ns[next++], budget);
    }
    uint32_t ended = lanes.advance(step_counts[call % step_counts.size()]);
    while (ended != 0) {
      const int s = __builtin_ctz(ended);
      ended &= ended - 1;
      EXPECT_FALSE(lanes.busy(s));
      results[owner[s]] = lanes.result(s);
    }
  }
  return results;
}

uint64_t plain_walk(uint64_t n, uint64_t steps) {
  uint64_t x = 2;
  for (uint64_t i = 0; i < steps; ++i) x = static_cast<uint64_t>((static_cast<unsigned __int128>(x) * x + 1) % n);
  return x;
}

using RhoLanesKernels = KernelSetTest;
VALDRIN_KERNEL_SETS(RhoLanesKernels);

// Walks of numbers whose factors rho does not find in a few thousand steps (so the slots stay
// busy), with moduli up to just below 2^50, the slots started at different points between two
// gcds: every walk value equals plain 128-bit arithmetic.
TEST_P(RhoLanesKernels, WalksAgreeWithPlainArithmetic) {
  RhoLanes lanes(kernels());
  ASSERT_EQ(&lanes.kernels(), &kernels());
  std::mt19937_64 rng(3);
  uint64_t ns[rho_lane_slots];
  const uint64_t p25 = prime_below(1ULL << 25);
  for (int s = 0; s < rho_lane_slots; ++s) ns[s] = s == 0 ? p25 * p25 : random_prime(rng, 25) * random_prime(rng, 24 + s % 2);
  int checked = 0;
  int started = 0;
  for (int call = 0; call < 40; ++call) {
    if (call % 2 == 0 && started < rho_lane_slots) {
      for (int i = 0; i < 4; ++i, ++started) lanes.start(started, ns[started], 1ULL << 40);
    }
    lanes.advance(call % 3 == 0 ? 1 : 97);
    for (int s = 0; s < rho_lane_slots; ++s) {
      if (!lanes.busy(s)) continue;
      ASSERT_EQ(lanes.walk_value(s), plain_walk(ns[s], RhoLanesProbe::walk_steps(lanes, s))) << ns[s] << " step " << RhoLanesProbe::walk_steps(lanes, s);
      ++checked;
    }
  }
  EXPECT_GT(checked, 400);
}

TEST_P(RhoLanesKernels, ProperDivisorsOfRoughComposites) {
  const std::vector<uint64_t> ns = rough_composites(scaled(4000), 1);
  RhoLanes lanes(kernels());
  const std::vector<uint64_t> results = run_all(lanes, ns, 1ULL << 22);
  size_t zeros = 0;
  for (size_t i = 0; i < ns.size(); ++i) {
    if (results[i] == 0) {
      ++zeros;
    } else {
      ASSERT_TRUE(proper_divisor(results[i], ns[i])) << ns[i] << " " << results[i];
    }
  }
  std::printf("rho lanes: %zu of %zu searches ended with 0\n", zeros, ns.size());
  EXPECT_LE(zeros * 200, ns.size());
  EXPECT_EQ(lanes.busy_count(), 0);
}

// A slot ends with 0 at the first gcd after its budget is spent, less than rho_lanes_batch
// steps later, wherever between two gcds it started; on numbers whose least factor is near 2^25
// the walks find nothing that early.
TEST_P(RhoLanesKernels, BudgetEndsTheSearch) {
  struct Case {
    uint64_t offset;  // steps of the RhoLanes before the slots start
    uint64_t budget;
  };
  const Case cases[] = {{0, 1}, {0, rho_lanes_batch}, {1, 1}, {rho_lanes_batch - 1, 1}, {37, 200}, {300, 1000}};
  std::mt19937_64 rng(4);
  for (const Case& c : cases) {
    RhoLanes lanes(kernels());
    EXPECT_EQ(lanes.advance(64), 0u);  // nothing busy
    // Slot 15 runs the clock to the offset and stays busy.
    lanes.start(15, random_prime(rng, 25) * random_prime(rng, 25), 1ULL << 40);
    for (uint64_t i = 0; i < c.offset; ++i) ASSERT_EQ(lanes.advance(1), 0u);
    for (int s = 0; s < 4; ++s) lanes.start(s, random_prime(rng, 25) * random_prime(rng, 25), c.budget);
    EXPECT_EQ(lanes.busy_count(), 5);
    uint64_t steps = 0;
    uint32_t ended = 0;
    while (ended == 0 && steps < c.budget + rho_lanes_batch) {
      ended = lanes.advance(1);
      ++steps;
    }
    EXPECT_EQ(ended, 0xfu) << "offset " << c.offset << " budget " << c.budget;
    EXPECT_GE(steps, c.budget) << "offset " << c.offset;
    EXPECT_LT(steps, c.budget + rho_lanes_batch) << "offset " << c.offset;
    for (int s = 0; s < 4; ++s) {
      EXPECT_FALSE(lanes.busy(s));
      EXPECT_EQ(lanes.result(s), 0u);
    }
    EXPECT_EQ(lanes.busy_count(), 1);
  }
}

}  // namespace

// Every kernel set runs the same walks with the gcds at the same steps: under the same calls they
// give the same result for every number. Under other calls (a number alone in its slot, other
// step counts per call) the results may differ but are still proper divisors, rarely 0.
TEST(RhoLanes, KernelsAgreeAndEveryScheduleGivesDivisors) {
  const std::vector<uint64_t> ns = rough_composites(scaled(1500), 2);
  const std::vector<const KernelSet*> sets = runnable_kernel_sets();
  std::vector<std::vector<uint64_t>> full;
  for (const KernelSet* k : sets) {
    RhoLanes lanes(*k);
    full.push_back(run_all(lanes, ns, 1ULL << 22));
  }
  for (size_t i = 1; i < full.size(); ++i) ASSERT_EQ(full[i], full[0]) << sets[i]->name;
  for (const KernelSet* k : sets) {
    RhoLanes other(*k);
    const std::vector<uint64_t> results = run_all(other, ns, 1ULL << 22, {1, 255, 3, 64, 129});
    size_t zeros = 0;
    for (size_t i = 0; i < ns.size(); ++i) {
      ASSERT_TRUE(results[i] == 0 || proper_divisor(results[i], ns[i])) << ns[i];
      zeros += results[i] == 0;
    }
    EXPECT_LE(zeros, 2 + ns.size() / 200);  // rare (a few per thousand on this mix)
    RhoLanes lanes(*k);
    for (size_t i = 0; i < ns.size(); i += 37) {
      const int slot = static_cast<int>(i % rho_lane_slots);
      lanes.start(slot, ns[i], 1ULL << 22);
      while (lanes.busy_count() > 0) lanes.advance(1 + static_cast<int>(i % 128));
      const uint64_t alone = lanes.result(slot);
      ASSERT_TRUE(alone == 0 || proper_divisor(alone, ns[i])) << ns[i];
    }
  }
}
