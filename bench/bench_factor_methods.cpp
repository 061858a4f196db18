// The factor search for the composites most rough rests of the 15-digit class are: 30 to 49 bits,
// a smaller prime factor of 11 to 25 bits (its bit length uniform, the other factor prime). Four
// ways side by side, each per number (counter per_number):
//   - BM_rho_lanes/SET: the rho lanes of the set, slots kept full, the search's budgets, a walk
//     that ends with nothing finished by find_factor (as the lanes do);
//   - BM_find_factor: one at a time (Brent rho, Montgomery arithmetic);
//   - BM_deep_trial/K: trial division of the number by every prime from 1229 up to 2^K in
//     64-bit inverse lanes (AVX-512: one product and one comparison per prime), counter
//     found_fraction = the share of the numbers it splits; the rest would still need rho;
//   - BM_squfof: Shanks' square forms with the multipliers 1, 3, 5, 7, 11, 15, ...;
//   - BM_curves: the elliptic curve method one number at a time (ecm_factor; curves in lanes
//     would divide its arithmetic by at most the eight lanes of a vector).
// The search keeps rho in lanes for these numbers; doc/search-speed.md has the figures.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "arith/factor_fast.hpp"
#include "arith/primality_fast.hpp"
#include "arith/gcd.hpp"
#include "arith/kernel_set.hpp"
#include "arith/montgomery.hpp"
#include "arith/rho_lanes.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

uint64_t random_prime(std::mt19937_64& rng, int bits) {
  const uint64_t lo = bits <= 11 ? 1229 : 1ULL << (bits - 1);
  for (;;) {
    const uint64_t p = (lo + rng() % ((1ULL << bits) - lo)) | 1;
    if (is_prime_fast(p)) return p;
  }
}

const std::vector<uint64_t>& composites() {
  static const std::vector<uint64_t> v = [] {
    std::mt19937_64 rng(3049);
    std::vector<uint64_t> out;
    while (out.size() < 4096) {
      const int nbits = 30 + static_cast<int>(rng() % 20);
      const int pbits = 11 + static_cast<int>(rng() % 15);
      if (2 * pbits > nbits) continue;
      const uint64_t p = random_prime(rng, pbits);
      const uint64_t q = random_prime(rng, nbits - pbits);
      if (q <= p) continue;
      out.push_back(p * q);
    }
    return out;
  }();
  return v;
}

void per_number(benchmark::State& state, size_t count) {
  state.counters["per_number"] = benchmark::Counter(static_cast<double>(state.iterations() * count),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

uint64_t rho_budget(uint64_t n) { return 64 - __builtin_clzll(n) <= 44 ? (uint64_t{1} << 20) : (uint64_t{1} << 13); }

void BM_rho_lanes(benchmark::State& state, KernelSetId id) {
  if (const std::string lacks = kernels_missing(id, processor_features()); !lacks.empty()) {
    state.SkipWithError(("the processor lacks " + lacks).c_str());
    return;
  }
  const auto& set = composites();
  RhoLanes lanes(kernel_set(id));
  for (auto _ : state) {
    size_t next = 0;
    uint64_t owner[rho_lane_slots];
    while (next < set.size() || lanes.busy_count() > 0) {
      for (int s = 0; s < rho_lane_slots && next < set.size(); ++s) {
        if (lanes.busy(s)) continue;
        owner[s] = set[next];
        lanes.start(s, set[next], rho_budget(set[next]));
        ++next;
      }
      uint32_t ended = lanes.advance(64);
      while (ended != 0) {
        const int s = __builtin_ctz(ended);
        ended &= ended - 1;
        uint64_t d = lanes.result(s);
        if (d == 0) d = find_factor(owner[s]);
        benchmark::DoNotOptimize(d);
      }
    }
  }
  per_number(state, set.size());
}

void BM_find_factor(benchmark::State& state) {
  const auto& set = composites();
  for (auto _ : state) {
    for (const uint64_t n : set) benchmark::DoNotOptimize(find_factor(n));
  }
  per_number(state, set.size());
}

void BM_curves(benchmark::State& state) {
  const auto& set = composites();
  for (auto _ : state) {
    for (const uint64_t n : set) benchmark::DoNotOptimize(ecm_factor(mont_setup(n), 100));
  }
  per_number(state, set.size());
}

#if defined(__x86_64__)
// The odd primes from 1229 up to 2^k with their inverses mod 2^64 and quotient limits.
struct DeepPrimes {
  std::vector<uint64_t> inverse, limit;
  explicit DeepPrimes(int k) {
    for (uint64_t p = 1229; p < (1ULL << k); p += 2) {
      if (!is_prime_fast(p)) continue;
      inverse.push_back(mont_inverse_2_64(p));
      limit.push_back(UINT64_MAX / p);
    }
    while (inverse.size() % 8 != 0) {  // padding that never divides an odd number
      inverse.push_back(1);
      limit.push_back(0);
    }
  }
};

__attribute__((target("avx512f,avx512dq"))) bool deep_trial(uint64_t n, const DeepPrimes& t) {
  const __m512i v = _mm512_set1_epi64(static_cast<int64_t>(n));
  __mmask8 hit = 0;
  for (size_t k = 0; k < t.inverse.size(); k += 8) {
    const __m512i q = _mm512_mullo_epi64(v, _mm512_loadu_si512(t.inverse.data() + k));
    hit |= _mm512_cmple_epu64_mask(q, _mm512_loadu_si512(t.limit.data() + k));
  }
  return hit != 0;
}

void BM_deep_trial(benchmark::State& state) {
  if (!kernels_missing(KernelSetId::avx512, processor_features()).empty()) {
    state.SkipWithError("no AVX-512 here");
    return;
  }
  const auto& set = composites();
  const DeepPrimes table(static_cast<int>(state.range(0)));
  size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const uint64_t n : set) found += deep_trial(n, table);
  }
  per_number(state, set.size());
  state.counters["found_fraction"] = static_cast<double>(found) / static_cast<double>(set.size());
}
BENCHMARK(BM_deep_trial)->Arg(13)->Arg(14)->Arg(16);
#endif

uint64_t isqrt(uint64_t x) {
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(x)));
  while (r * r > x) --r;
  while ((r + 1) * (r + 1) <= x) ++r;
  return r;
}

// Shanks' square forms factorisation of the odd composite n < 2^49 (not a square): a proper
// divisor, or 0 when no multiplier up to the last one succeeds.
uint64_t squfof(uint64_t n) {
  static const uint64_t multipliers[] = {1, 3, 5, 7, 11, 15, 21, 33, 35, 55, 77, 105, 165, 231, 385, 1155};
  for (const uint64_t k : multipliers) {
    const uint64_t d = k * n;
    const uint64_t p0 = isqrt(d);
    if (p0 * p0 == d) return gcd_binary(p0, n) == n ? 0 : gcd_binary(p0, n);
    uint64_t p = p0, q_prev = 1, q = d - p0 * p0;
    const uint64_t bound = 6 * isqrt(2 * isqrt(d));
    uint64_t i = 2, r = 0;
    for (; i < bound; ++i) {
      const uint64_t b = (p0 + p) / q;
      const uint64_t p_next = b * q - p;
      const uint64_t q_next = q_prev + b * (p - p_next);
      q_prev = q;
      q = q_next;
      p = p_next;
      r = isqrt(q);
      if ((i & 1) == 0 && r * r == q) break;  // a square form at an even step
    }
    if (i >= bound) continue;
    uint64_t b = (p0 - p) / r;
    uint64_t pp = b * r + p;
    q_prev = r;
    q = (d - pp * pp) / q_prev;
    p = pp;
    for (uint64_t steps = 0; steps < bound; ++steps) {
      b = (p0 + p) / q;
      const uint64_t p_prev = p;
      p = b * q - p;
      const uint64_t q_old = q;
      q = q_prev + b * (p_prev - p);
      q_prev = q_old;
      if (p == p_prev) break;
    }
    const uint64_t g = gcd_binary(n, q_prev);
    if (g != 1 && g != n) return g;
  }
  return 0;
}

void BM_squfof(benchmark::State& state) {
  const auto& set = composites();
  size_t failed = 0;
  for (auto _ : state) {
    failed = 0;
    for (const uint64_t n : set) {
      const uint64_t d = squfof(n);
      failed += d == 0 || n % d != 0;
      benchmark::DoNotOptimize(d);
    }
  }
  per_number(state, set.size());
  state.counters["failed_fraction"] = static_cast<double>(failed) / static_cast<double>(set.size());
}

BENCHMARK_CAPTURE(BM_rho_lanes, scalar, KernelSetId::scalar)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_rho_lanes, avx2, KernelSetId::avx2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_rho_lanes, avx512, KernelSetId::avx512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_find_factor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_curves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_squfof)->Unit(benchmark::kMillisecond);

}  // namespace
