// The kernel families of every kernel set the processor runs, side by side on the same numbers:
// the trial-division mask of one 50-bit number, the base-2 strong test and the Lucas ladder on
// batches of sixteen 50-bit numbers, and the rho walks (steps of every slot of the set's kernel;
// the counter per_walk_step is the time of one step of one walk). Quote medians
// of --benchmark_repetitions=9.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "arith/primality_fast.hpp"
#include "arith/kernel_set.hpp"
#include "arith/prime_lanes.hpp"
#include "arith/rho_kernel.hpp"

namespace {

std::vector<uint64_t> odd_50_bit(size_t count) {
  std::mt19937_64 rng(50);
  std::vector<uint64_t> v;
  while (v.size() < count) v.push_back(((rng() >> 14) | (1ULL << 49)) | 1);
  return v;
}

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

void BM_base2_batch(benchmark::State& state, KernelSetId id) {
  if (skip_unless_runnable(state, id)) return;
  const KernelSet& k = kernel_set(id);
  const std::vector<uint64_t> v = odd_50_bit(4096);
  size_t i = 0;
  for (auto _ : state) {
    bool passes[prime_lanes_batch];
    strong_test_base2_lanes(k, v.data() + (i & 4095), prime_lanes_batch, passes);
    i += prime_lanes_batch;
    benchmark::DoNotOptimize(passes);
  }
  state.counters["per_number"] = benchmark::Counter(static_cast<double>(state.iterations()) * prime_lanes_batch,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_lucas_batch(benchmark::State& state, KernelSetId id) {
  if (skip_unless_runnable(state, id)) return;
  const KernelSet& k = kernel_set(id);
  // Primes: every one goes through the whole ladder.
  std::vector<uint64_t> v;
  for (uint64_t n : odd_50_bit(4096)) {
    while (!is_prime_fast(n)) n += 2;
    v.push_back(n);
  }
  size_t i = 0;
  for (auto _ : state) {
    bool passes[prime_lanes_batch];
    strong_lucas_test_lanes(k, v.data() + (i & 4095), prime_lanes_batch, passes);
    i += prime_lanes_batch;
    benchmark::DoNotOptimize(passes);
  }
  state.counters["per_number"] = benchmark::Counter(static_cast<double>(state.iterations()) * prime_lanes_batch,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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

#define KERNEL_BENCH(fn)                                            \
  BENCHMARK_CAPTURE(fn, scalar, KernelSetId::scalar);               \
  BENCHMARK_CAPTURE(fn, avx2, KernelSetId::avx2);                   \
  BENCHMARK_CAPTURE(fn, avx512, KernelSetId::avx512)

KERNEL_BENCH(BM_trial_mask);
KERNEL_BENCH(BM_base2_batch);
KERNEL_BENCH(BM_lucas_batch);
KERNEL_BENCH(BM_rho_steps);
KERNEL_BENCH(BM_rho_gcds);

}  // namespace
