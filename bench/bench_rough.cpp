// Benchmarks of the rough table: its build, the two table searches, and sigma_cofactor on rough
// numbers below and above the table's last entry in the plain and the fast path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "arith/prime_table.hpp"
#include "arith/small_primes.hpp"
#include "rough/cofactor_sum.hpp"
#include "rough/rough_index.hpp"
#include "rough/rough_table.hpp"

namespace {

const PrimeTable& prime_table() {
  static const std::unique_ptr<PrimeTable> t = make_prime_table();
  return *t;
}

const RoughTable& table() {
  static const std::unique_ptr<RoughTable> t = build_rough_table(prime_table(), 8);
  return *t;
}

void ensure_tables() { table(); }

bool is_rough(uint64_t n) {
  for (int i = 0; i < trial_prime_count; ++i) {
    if (n % small_primes[i] == 0) return false;
  }
  return true;
}

// Rough numbers from [lo, hi], uniform on a logarithmic scale when log_scale is set. The table
// searches get 2^20 of them, so that their table reads are spread as in the sieve and not cached.
constexpr size_t sample_size = 1 << 20;
constexpr size_t sample_mask = sample_size - 1;

std::vector<uint64_t> rough_sample(uint64_t lo, uint64_t hi, bool log_scale, uint64_t seed) {
  ensure_tables();
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> e(std::log(static_cast<double>(lo)), std::log(static_cast<double>(hi)));
  std::vector<uint64_t> out;
  while (out.size() < sample_size) {
    const uint64_t n = log_scale ? static_cast<uint64_t>(std::exp(e(rng))) : lo + rng() % (hi - lo + 1);
    if (n >= lo && n <= hi && is_rough(n)) out.push_back(n);
  }
  return out;
}

constexpr uint64_t table_last = 727002559;

void BM_build_rough_table(benchmark::State& state) {
  ensure_tables();
  for (auto _ : state) benchmark::DoNotOptimize(build_rough_table(prime_table(), 8)->last());
}
BENCHMARK(BM_build_rough_table)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Rough numbers from 1,495,729 up to the last entry: about a third are entries, the rest primes.
void BM_rough_table_find(benchmark::State& state) {
  const auto ns = rough_sample(1495729, table_last, false, 1);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rough_table_find(table(), 0, rough_table_size - 1, static_cast<uint32_t>(ns[i++ & sample_mask])));
  }
}
BENCHMARK(BM_rough_table_find);

void BM_rough_table_lookup(benchmark::State& state) {
  const auto ns = rough_sample(1495729, table_last, false, 1);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(rough_table_lookup(table(), static_cast<uint32_t>(ns[i++ & sample_mask])));
}
BENCHMARK(BM_rough_table_lookup);

// sigma_cofactor on a sample; state.range(0) = 1 selects the plain path.
void run_sigma_cofactor(benchmark::State& state, const std::vector<uint64_t>& ns) {
  const auto cofactor_sum = state.range(0) == 1 ? sigma_cofactor : sigma_cofactor_fast;
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(cofactor_sum(table(), ns[i++ & sample_mask]));
}

void BM_sigma_cofactor_below_table(benchmark::State& state) {
  static const auto ns = rough_sample(1495729, table_last, false, 2);
  run_sigma_cofactor(state, ns);
}
BENCHMARK(BM_sigma_cofactor_below_table)->ArgName("plain")->Arg(1)->Arg(0);

// Above the table: rough numbers from the last entry to 10^15, log-uniform.
void BM_sigma_cofactor_above_table(benchmark::State& state) {
  static const auto ns = rough_sample(table_last + 1, 1000000000000000ULL, true, 3);
  run_sigma_cofactor(state, ns);
}
BENCHMARK(BM_sigma_cofactor_above_table)->ArgName("plain")->Arg(1)->Arg(0);

// Rough 15- and 16-digit numbers, the size of the scan's cofactors.
void BM_sigma_cofactor_16_digits(benchmark::State& state) {
  static const auto ns = rough_sample(100000000000000ULL, 10000000000000000ULL, false, 4);
  run_sigma_cofactor(state, ns);
}
BENCHMARK(BM_sigma_cofactor_16_digits)->ArgName("plain")->Arg(1)->Arg(0);

}  // namespace
