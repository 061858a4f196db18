// The plain and the fast arithmetic side by side on the same numbers, in one run:
// divisor sums of even 16-digit numbers and of products of two 8-digit primes, primality of
// 16-digit odd numbers and of 16-digit primes, and trial division by the first 200 primes with
// the remainder operator and with inverse multiplications. Each iteration handles one number;
// quote the medians of --benchmark_repetitions=9 and their ratios. Last, the split of composite
// rough rests below 2^50 by find_factor one at a time and by the 16 slots of RhoLanes with each
// kernel set (one pass over the set per iteration; the counter per_number compares them). The
// *_wide benchmarks take numbers of 50 to 60 bits, where the avx2 kernels stop: the halves of
// Baillie-PSW one by one and sixteen at a time (the chains), the trial division by inverses one
// prime at a time and by each set's mask, and the split of composite rough rests above 2^50
// by find_factor.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "arith/divisor_sum.hpp"
#include "arith/factor_fast.hpp"
#include "arith/primality_fast.hpp"
#include "arith/divisor_sum_fast.hpp"
#include "arith/primality.hpp"
#include "arith/prime_lanes.hpp"
#include "arith/small_primes.hpp"
#include "arith/rho_lanes.hpp"
#include "arith/kernel_set.hpp"
#include "arith/small_prime_inverses.hpp"

namespace {

constexpr size_t set_size = 1 << 14;

uint64_t random_prime(std::mt19937_64& rng, uint64_t lo, uint64_t hi) {
  for (;;) {
    const uint64_t p = (lo + rng() % (hi - lo)) | 1;
    if (is_prime_exact(p)) return p;
  }
}

const std::vector<uint64_t>& even_16_digit_set() {
  static const std::vector<uint64_t> v = [] {
    std::mt19937_64 rng(1);
    std::vector<uint64_t> out;
    while (out.size() < set_size) out.push_back((1000000000000000ULL + rng() % 9000000000000000ULL) & ~1ULL);
    return out;
  }();
  return v;
}

const std::vector<uint64_t>& semiprime_set() {
  static const std::vector<uint64_t> v = [] {
    std::mt19937_64 rng(2);
    std::vector<uint64_t> out;
    while (out.size() < set_size / 4) out.push_back(random_prime(rng, 10000000, 100000000) * random_prime(rng, 10000000, 100000000));
    return out;
  }();
  return v;
}

const std::vector<uint64_t>& odd_16_digit_set() {
  static const std::vector<uint64_t> v = [] {
    std::mt19937_64 rng(3);
    std::vector<uint64_t> out;
    while (out.size() < set_size) out.push_back((1000000000000000ULL + rng() % 9000000000000000ULL) | 1);
    return out;
  }();
  return v;
}

const std::vector<uint64_t>& prime_16_digit_set() {
  static const std::vector<uint64_t> v = [] {
    std::mt19937_64 rng(4);
    std::vector<uint64_t> out;
    while (out.size() < set_size / 4) out.push_back(random_prime(rng, 1000000000000000ULL, 10000000000000000ULL));
    return out;
  }();
  return v;
}

void prepare() {}

// One number per iteration, cycling through the set.
template <class F>
void run_over(benchmark::State& state, const std::vector<uint64_t>& set, F f) {
  prepare();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(set[i]));
    if (++i == set.size()) i = 0;
  }
}

uint64_t fast_sigma(uint64_t n) { return sigma_fast(processor_kernels(), n, {}); }

void BM_sigma_even16_plain(benchmark::State& s) { run_over(s, even_16_digit_set(), sigma_trial); }
void BM_sigma_even16_fast(benchmark::State& s) { run_over(s, even_16_digit_set(), fast_sigma); }
void BM_sigma_semiprime_plain(benchmark::State& s) { run_over(s, semiprime_set(), sigma_trial); }
void BM_sigma_semiprime_fast(benchmark::State& s) { run_over(s, semiprime_set(), fast_sigma); }
void BM_prime_odd16_plain(benchmark::State& s) { run_over(s, odd_16_digit_set(), is_prime_exact); }
void BM_prime_odd16_fast(benchmark::State& s) { run_over(s, odd_16_digit_set(), is_prime_fast); }
void BM_prime_prime16_plain(benchmark::State& s) { run_over(s, prime_16_digit_set(), is_prime_exact); }
void BM_prime_prime16_fast(benchmark::State& s) { run_over(s, prime_16_digit_set(), is_prime_fast); }

// Trial division of the whole number by the first 200 primes, as sigma_trial does it: the rest.
uint64_t divide_by_remainder(uint64_t n) {
  for (int i = 0; i < trial_prime_count; ++i) {
    const uint64_t p = small_primes[i];
    while (n % p == 0) n /= p;
  }
  return n;
}

uint64_t divide_by_inverse(uint64_t n) {
  n >>= __builtin_ctzll(n);
  for (int i = 1; i < trial_prime_count; ++i) {
    const PrimeInverse& e = small_prime_inverses[i];
    uint64_t q;
    if (divides_by_inverse(e, n, &q)) [[unlikely]] {
      do {
        n = q;
      } while (divides_by_inverse(e, n, &q));
    }
  }
  return n;
}

void BM_trial_division_remainder(benchmark::State& s) { run_over(s, even_16_digit_set(), divide_by_remainder); }
void BM_trial_division_inverse(benchmark::State& s) { run_over(s, even_16_digit_set(), divide_by_inverse); }

// The composite rough rests (no prime factor up to 1223, at least 1229^2) of numbers uniform in
// [10^14, 2^50), as the search meets them in its terms of 15 and 16 digits.
const std::vector<uint64_t>& composite_rest_set() {
  static const std::vector<uint64_t> v = [] {
    prepare();
    std::mt19937_64 rng(5);
    std::vector<uint64_t> out;
    while (out.size() < set_size / 4) {
      uint64_t n = 100000000000000ULL + rng() % ((1ULL << 50) - 100000000000000ULL);
      n >>= __builtin_ctzll(n);
      for (int i = 1; i < trial_prime_count; ++i) {
        while (n % small_primes[i] == 0) n /= small_primes[i];
      }
      if (n >= 1229ULL * 1229 && !is_prime_fast(n)) out.push_back(n);
    }
    return out;
  }();
  return v;
}

void per_number(benchmark::State& state, size_t count) {
  state.counters["per_number"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_rest_split_find_factor(benchmark::State& state) {
  const auto& set = composite_rest_set();
  for (auto _ : state) {
    for (uint64_t n : set) benchmark::DoNotOptimize(find_factor(n));
  }
  per_number(state, set.size());
}

// The processor runs the kernel set; otherwise the benchmark is skipped with what it lacks.
bool kernel_available(benchmark::State& state, KernelSetId id) {
  const std::string lacks = kernels_missing(id, processor_features());
  if (lacks.empty()) return true;
  state.SkipWithError(("the processor lacks " + lacks).c_str());
  return false;
}

// The slots kept full: a freed slot takes the next number at once; a search that ends with 0
// (budget spent, or only n met) falls back to find_factor, as the caller does. Argument: the
// step budget per number, as a power of 2; advance(64) per call.
void BM_rest_split_lanes(benchmark::State& state, KernelSetId id) {
  if (!kernel_available(state, id)) return;
  const auto& set = composite_rest_set();
  const uint64_t budget = 1ULL << state.range(0);
  RhoLanes lanes(kernel_set(id));
  size_t zeros = 0;
  for (auto _ : state) {
    size_t next = 0;
    zeros = 0;
    uint64_t owner[rho_lane_slots];
    while (next < set.size() || lanes.busy_count() > 0) {
      for (int s = 0; s < rho_lane_slots && next < set.size(); ++s) {
        if (lanes.busy(s)) continue;
        owner[s] = set[next];
        lanes.start(s, set[next++], budget);
      }
      uint32_t ended = lanes.advance(64);
      while (ended != 0) {
        const int s = __builtin_ctz(ended);
        ended &= ended - 1;
        uint64_t d = lanes.result(s);
        if (d == 0) {
          ++zeros;
          d = find_factor(owner[s]);
        }
        benchmark::DoNotOptimize(d);
      }
    }
  }
  per_number(state, set.size());
  state.counters["zero_fraction"] = static_cast<double>(zeros) / static_cast<double>(set.size());
}

// The cost of one step of one slot: 16 slots kept busy on the rests, advance(128) per
// iteration (gcds and refills included).
void BM_lane_steps(benchmark::State& state, KernelSetId id) {
  if (!kernel_available(state, id)) return;
  const auto& set = composite_rest_set();
  RhoLanes lanes(kernel_set(id));
  size_t next = 0;
  for (auto _ : state) {
    for (int s = 0; s < rho_lane_slots; ++s) {
      if (!lanes.busy(s)) lanes.start(s, set[next++ % set.size()], 1ULL << 40);
    }
    benchmark::DoNotOptimize(lanes.advance(128));
  }
  state.counters["per_lane_step"] =
      benchmark::Counter(128.0 * rho_lane_slots, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Numbers of 50 to 60 bits (bit length uniform), odd or even as asked.
std::vector<uint64_t> wide_numbers(size_t count, uint64_t seed, bool odd) {
  std::mt19937_64 rng(seed);
  std::vector<uint64_t> out;
  while (out.size() < count) {
    const int bits = 51 + static_cast<int>(rng() % 10);
    const uint64_t top = 1ULL << (bits - 1);
    const uint64_t n = top | (rng() & (top - 1));
    out.push_back(odd ? n | 1 : n & ~1ULL);
  }
  return out;
}

const std::vector<uint64_t>& odd_wide_set() {
  static const std::vector<uint64_t> v = wide_numbers(set_size, 6, true);
  return v;
}

const std::vector<uint64_t>& prime_wide_set() {
  static const std::vector<uint64_t> v = [] {
    std::vector<uint64_t> out = wide_numbers(set_size / 4, 7, true);
    for (uint64_t& n : out) {
      while (!is_prime_fast(n)) n += 2;
    }
    return out;
  }();
  return v;
}

// A half of Baillie-PSW over the whole set per iteration, prime_lanes_batch numbers a call (lanes)
// or one at a time.
template <class Lanes, class One>
void prime_half_wide(benchmark::State& state, const std::vector<uint64_t>& set, bool lanes, Lanes lanes_test,
                     One one_test) {
  bool passes[prime_lanes_batch];
  for (auto _ : state) {
    for (size_t i = 0; i < set.size(); i += prime_lanes_batch) {
      if (lanes) {
        lanes_test(set.data() + i, prime_lanes_batch, passes);
      } else {
        for (int k = 0; k < prime_lanes_batch; ++k) passes[k] = one_test(mont_setup(set[i + k]));
      }
      benchmark::DoNotOptimize(passes);
    }
  }
  per_number(state, set.size());
}

void base2_lanes(const uint64_t* n, int count, bool* passes) {
  strong_test_base2_lanes(processor_kernels(), n, count, passes);
}
void lucas_lanes(const uint64_t* n, int count, bool* passes) {
  strong_lucas_test_lanes(processor_kernels(), n, count, passes);
}

void BM_base2_wide_one_by_one(benchmark::State& s) {
  prime_half_wide(s, odd_wide_set(), false, base2_lanes, strong_test_base2);
}
void BM_base2_wide_lanes(benchmark::State& s) { prime_half_wide(s, odd_wide_set(), true, base2_lanes, strong_test_base2); }
void BM_lucas_wide_one_by_one(benchmark::State& s) {
  prime_half_wide(s, prime_wide_set(), false, lucas_lanes, strong_lucas_test);
}
void BM_lucas_wide_lanes(benchmark::State& s) {
  prime_half_wide(s, prime_wide_set(), true, lucas_lanes, strong_lucas_test);
}

// The trial division of sigma_small_part_bounded (no limit, no abundance exit) on even numbers of
// 50 to 60 bits in each kernel set: one prime at a time (scalar) or by the set's mask (the avx2
// one folded above 2^52).
void BM_trial_wide(benchmark::State& state, KernelSetId id) {
  if (!kernel_available(state, id)) return;
  static const std::vector<uint64_t> set = wide_numbers(set_size, 8, false);
  const KernelSet& kernels = kernel_set(id);
  uint64_t d = 0, rest = 0;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sigma_small_part_bounded(kernels, set[i], UINT64_MAX, false, &d, &rest));
    benchmark::DoNotOptimize(rest);
    if (++i == set.size()) i = 0;
  }
}

// The composite rough rests of even numbers of 50 to 60 bits that are at least 2^50 themselves:
// the parts the rho slots do not take.
const std::vector<uint64_t>& composite_wide_rest_set() {
  static const std::vector<uint64_t> v = [] {
    prepare();
    std::mt19937_64 rng(9);
    std::vector<uint64_t> out;
    while (out.size() < set_size / 8) {
      const int bits = 51 + static_cast<int>(rng() % 10);
      uint64_t n = (1ULL << (bits - 1)) | (rng() & ((1ULL << (bits - 1)) - 1));
      n >>= __builtin_ctzll(n);
      for (int i = 1; i < trial_prime_count; ++i) {
        while (n % small_primes[i] == 0) n /= small_primes[i];
      }
      if (n >= (1ULL << 50) && !is_prime_fast(n)) out.push_back(n);
    }
    return out;
  }();
  return v;
}

void BM_rest_split_wide_find_factor(benchmark::State& state) {
  const auto& set = composite_wide_rest_set();
  for (auto _ : state) {
    for (uint64_t n : set) benchmark::DoNotOptimize(find_factor(n));
  }
  per_number(state, set.size());
}

}  // namespace

BENCHMARK(BM_sigma_even16_plain);
BENCHMARK(BM_sigma_even16_fast);
BENCHMARK(BM_sigma_semiprime_plain);
BENCHMARK(BM_sigma_semiprime_fast);
BENCHMARK(BM_prime_odd16_plain);
BENCHMARK(BM_prime_odd16_fast);
BENCHMARK(BM_prime_prime16_plain);
BENCHMARK(BM_prime_prime16_fast);
BENCHMARK(BM_trial_division_remainder);
BENCHMARK(BM_trial_division_inverse);
BENCHMARK(BM_rest_split_find_factor)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_rest_split_lanes, scalar, KernelSetId::scalar)->Unit(benchmark::kMillisecond)->Arg(12)->Arg(16)->Arg(22);
BENCHMARK_CAPTURE(BM_rest_split_lanes, avx2, KernelSetId::avx2)->Unit(benchmark::kMillisecond)->Arg(12)->Arg(16)->Arg(22);
BENCHMARK_CAPTURE(BM_rest_split_lanes, avx512, KernelSetId::avx512)->Unit(benchmark::kMillisecond)->Arg(12)->Arg(16)->Arg(22);
BENCHMARK_CAPTURE(BM_lane_steps, scalar, KernelSetId::scalar);
BENCHMARK_CAPTURE(BM_lane_steps, avx2, KernelSetId::avx2);
BENCHMARK_CAPTURE(BM_lane_steps, avx512, KernelSetId::avx512);
BENCHMARK(BM_base2_wide_one_by_one)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_base2_wide_lanes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_lucas_wide_one_by_one)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_lucas_wide_lanes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_trial_wide, scalar, KernelSetId::scalar);
BENCHMARK_CAPTURE(BM_trial_wide, avx2, KernelSetId::avx2);
BENCHMARK_CAPTURE(BM_trial_wide, avx512, KernelSetId::avx512);
BENCHMARK(BM_rest_split_wide_find_factor)->Unit(benchmark::kMillisecond);
