// The two window sieves side by side: the plain path's (trial division by 59 ... 1223 and the
// plain sigma_cofactor on each rough rest) and the fast path's (the whole window factored by the
// sieving primes), on whole windows of low, middle and top ranges; and the start-up cost of the
// sieving primes for the bounds of the 15-, 16- and 17-digit classes (and the fast sieve on the
// 16- and 17-digit classes' windows). Run by hand, A/B alternating:
//   bench_window_sieve --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//     --benchmark_report_aggregates_only=true
// ->Threads(4) shows the same sieve on four threads at once, each with its own window.
#include <benchmark/benchmark.h>

#include <memory>

#include "arith/prime_table.hpp"
#include "arith/sieving_primes.hpp"
#include "rough/rough_table.hpp"
#include "search/window.hpp"

namespace {

// The last range of the 17-digit class: the sieving primes reach far enough for every range here.
constexpr uint64_t largest_range = 12499999999;

const RoughTable& prepare_tables() {
  static const std::unique_ptr<RoughTable> table = build_rough_table(*make_prime_table(), 8);
  return *table;
}

const SievingPrimes& class_primes() {
  static const SievingPrimes primes(static_cast<uint32_t>(sieving_bound_for_range(largest_range)));
  return primes;
}

void BM_sieve_plain(benchmark::State& state) {
  const RoughTable& table = prepare_tables();
  const auto w = std::make_unique<Window>();
  const uint64_t start = range_start(static_cast<uint64_t>(state.range(0)));
  for (auto _ : state) {
    sieve_window(*w, start, table);
    benchmark::DoNotOptimize(w->window_sigma[window_size - 1]);
  }
}

void BM_sieve_fast(benchmark::State& state) {
  const SievingPrimes& primes = class_primes();
  const auto w = std::make_unique<Window>();
  const uint64_t start = range_start(static_cast<uint64_t>(state.range(0)));
  for (auto _ : state) {
    sieve_window_fast(*w, start, primes);
    benchmark::DoNotOptimize(w->window_sigma[window_size - 1]);
  }
}

void BM_sieving_primes(benchmark::State& state) {
  const uint32_t bound = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    const SievingPrimes primes(bound);
    benchmark::DoNotOptimize(primes.all().back());
  }
}

void ranges(benchmark::internal::Benchmark* b) {
  for (int64_t a : {0, 1000000, 9751890, 100000000, 124000000, 124999999}) b->Arg(a);
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_sieve_plain)->Apply(ranges);
BENCHMARK(BM_sieve_fast)->Apply(ranges);
// A middle and the last range of the 16- and 17-digit classes.
BENCHMARK(BM_sieve_fast)->Arg(97518900)->Arg(1249999999)->Arg(975189000)->Arg(12499999999)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_sieve_plain)->Arg(124999999)->Threads(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_sieve_fast)->Arg(124999999)->Threads(4)->Unit(benchmark::kMillisecond)->UseRealTime();
// The bounds of the last windows of the 15-, 16- and 17-digit classes.
BENCHMARK(BM_sieving_primes)->Arg(11180339)->Arg(35355339)->Arg(111803398)->Unit(benchmark::kMillisecond);

}  // namespace
