// The kernel families of every kernel set the processor runs, side by side on the same numbers:
// the trial-division mask of one 50-bit number, the base-2 strong test and the Lucas ladder on
// batches of sixteen 50-bit and 56-bit numbers (the argument), and the rho walks (steps of every slot of the set's kernel;
// the counter per_walk_step is the time of one step of one walk), and the elliptic curves on
// sixteen 56-bit numbers (curve_lanes_run; per_curve is one curve on one number, stage 1 and 2
// and the gcds; a set without curve lanes runs the curves one by one). Quote medians
// of --benchmark_repetitions=9.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "arith/curve_lanes.hpp"
#include "arith/primality_fast.hpp"
#include "arith/kernel_set.hpp"
#include "arith/prime_lanes.hpp"
#include "arith/rho_kernel.hpp"

namespace {

std::vector<uint64_t> odd_of_bits(size_t count, int bits) {
  std::mt19937_64 rng(50);
  std::vector<uint64_t> v;
  while (v.size() < count) v.push_back(((rng() >> (64 - bits)) | (1ULL << (bits - 1))) | 1);
  return v;
}

std::vector<uint64_t> odd_50_bit(size_t count) { return odd_of_bits(count, 50); }

// Numbers of 50 bits, or of 56 with the argument 56 (the wide lanes of the avx512 set).
int bits_of(const benchmark::State& state) { return state.range(0) > 0 ? static_cast<int>(state.range(0)) : 50; }

bool skip_unless_runnable(benchmark::State& state, KernelSetId id) {
  const std::string lacks = kernels_missing(id, processor_features());
  if (lacks.empty()) return false;
  state.SkipWithError(("the processor lacks " + lacks).c_str());
  return true;
}

void BM_trial_mask(benchmark::State& state, KernelSetId id) {
  if (skip_unless_runnable(state, id)) return;
  const KernelSet& k = kernel_set(id);
  if (k.small_prime_mask == nullptr) {
    state.SkipWithError("no vector mask in this set");
    return;
  }
  const std::vector<uint64_t> v = odd_50_bit(4096);
  size_t i = 0;
  for (auto _ : state) {
    uint64_t mask[4];
    k.small_prime_mask(v[i++ & 4095], mask);
    benchmark::DoNotOptimize(mask);
  }
}

// Runs test on batches of prime_lanes_batch numbers of v (4,096 of them) in turn, and counts the
// time per number.
template <class Test>
void time_batches(benchmark::State& state, const std::vector<uint64_t>& v, Test test) {
  size_t i = 0;
  for (auto _ : state) {
    bool passes[prime_lanes_batch];
    test(v.data() + (i & 4095), passes);
    i += prime_lanes_batch;
    benchmark::DoNotOptimize(passes);
  }
  state.counters["per_number"] = benchmark::Counter(static_cast<double>(state.iterations()) * prime_lanes_batch,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_base2_batch(benchmark::State& state, KernelSetId id) {
  if (skip_unless_runnable(state, id)) return;
  const KernelSet& k = kernel_set(id);
  const std::vector<uint64_t> v = odd_of_bits(4096, bits_of(state));
  time_batches(state, v, [&k](const uint64_t* n, bool* passes) { strong_test_base2_lanes(k, n, prime_lanes_batch, passes); });
}

void BM_lucas_batch(benchmark::State& state, KernelSetId id) {
  if (skip_unless_runnable(state, id)) return;
  const KernelSet& k = kernel_set(id);
  // Primes: every one goes through the whole ladder.
  std::vector<uint64_t> v;
  for (uint64_t n : odd_of_bits(4096, bits_of(state))) {
    while (!is_prime_fast(n)) n += 2;
    v.push_back(n);
  }
  time_batches(state, v, [&k](const uint64_t* n, bool* passes) { strong_lucas_test_lanes(k, n, prime_lanes_batch, passes); });
}

void BM_rho_steps(benchmark::State& state, KernelSetId id) {
  if (skip_unless_runnable(state, id)) return;
  const KernelSet& k = kernel_set(id);
  std::unique_ptr<RhoKernel> walks = k.make_rho_kernel();
  const int slots = rho_lane_slots;
  const std::vector<uint64_t> v = odd_50_bit(static_cast<size_t>(slots));
  for (int s = 0; s < slots; ++s) walks->load(s, v[static_cast<size_t>(s)]);
  constexpr uint64_t steps = 128;
  for (auto _ : state) {
    walks->run(steps);
    benchmark::ClobberMemory();
  }
  state.counters["per_walk_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * steps * slots,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_rho_gcds(benchmark::State& state, KernelSetId id) {
  if (skip_unless_runnable(state, id)) return;
  const KernelSet& k = kernel_set(id);
  std::unique_ptr<RhoKernel> walks = k.make_rho_kernel();
  const int slots = rho_lane_slots;
  const std::vector<uint64_t> v = odd_50_bit(static_cast<size_t>(slots));
  for (int s = 0; s < slots; ++s) walks->load(s, v[static_cast<size_t>(s)]);
  walks->run(100);
  for (auto _ : state) {
    uint64_t g[rho_lane_slots];
    walks->gcds(~0u, g);
    benchmark::DoNotOptimize(g);
  }
  state.counters["per_walk"] = benchmark::Counter(static_cast<double>(state.iterations()) * slots,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_curves(benchmark::State& state, KernelSetId id) {
  if (skip_unless_runnable(state, id)) return;
  const KernelSet& k = kernel_set(id);
  std::mt19937_64 rng(56);
  uint64_t n[curve_lanes_batch], f[curve_lanes_batch];
  int curve[curve_lanes_batch];
  for (int l = 0; l < curve_lanes_batch; ++l) {
    n[l] = ((rng() >> 8) | (1ULL << 55)) | 1;
    curve[l] = l;
  }
  const int plan = curve_lanes_plan(n[0]);
  for (auto _ : state) {
    curve_lanes_run(k, plan, curve_lanes_batch, n, curve, f);
    benchmark::DoNotOptimize(f);
  }
  state.counters["per_curve"] = benchmark::Counter(static_cast<double>(state.iterations()) * curve_lanes_batch,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

#define KERNEL_BENCH(fn)                                            \
  BENCHMARK_CAPTURE(fn, scalar, KernelSetId::scalar);               \
  BENCHMARK_CAPTURE(fn, avx2, KernelSetId::avx2);                   \
  BENCHMARK_CAPTURE(fn, avx512, KernelSetId::avx512)

#define KERNEL_BENCH_BITS(fn)                                                   \
  BENCHMARK_CAPTURE(fn, scalar, KernelSetId::scalar)->Arg(50)->Arg(56);         \
  BENCHMARK_CAPTURE(fn, avx2, KernelSetId::avx2)->Arg(50)->Arg(56);             \
  BENCHMARK_CAPTURE(fn, avx512, KernelSetId::avx512)->Arg(50)->Arg(56)

KERNEL_BENCH(BM_trial_mask);
KERNEL_BENCH_BITS(BM_base2_batch);
KERNEL_BENCH_BITS(BM_lucas_batch);
KERNEL_BENCH(BM_rho_steps);
KERNEL_BENCH(BM_rho_gcds);
KERNEL_BENCH(BM_curves);

}  // namespace
