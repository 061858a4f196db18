// One whole range, window sieve and scan, with the iq list "iqs_selk.txt" of the current directory.
// Run by hand: bench_scan_range --benchmark_filter=/9751890. BM_range is the fast path of the
// 15-digit class; BM_class_range takes (range, digits, path: 0 fast, 1 plain, 2 serial), for the
// larger classes side by side (the list of the class, or its head up to the largest iq the range
// pairs with, gives the same scan): for example
//   bench_scan_range --benchmark_filter='BM_class_range/97518900/16/'
// Built with VALDRIN_STATS, it also reports the scan's counters (pairs examined, passing the fast
// reject, t factored in full, sequence steps followed).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "app/iq_list_parse.hpp"
#include "search/iq_list_arrays.hpp"
#include "search/range_output.hpp"
#include "app/load_iq_list.hpp"
#include "arith/prime_table.hpp"
#include "arith/sieving_primes.hpp"
#include "rough/rough_table.hpp"
#include "search/scan.hpp"
#include "search/window.hpp"

namespace {

// The iq list of the current directory and the rough table, built once.
struct Tables {
  IqList iq_list;
  std::unique_ptr<RoughTable> rough_table;
};

const Tables& prepare_tables() {
  static const Tables tables = [] {
    Tables t;
    OutputStreams streams;
    if (!load_iq_list(streams, t.iq_list, digit_class(15))) std::fprintf(stderr, "bench_scan_range: no iq list in the current directory\n");
    t.rough_table = build_rough_table(*make_prime_table(), 8);
    return t;
  }();
  return tables;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void run_range(benchmark::State& state, uint64_t a, SearchConfig config) {
  const Tables& tables = prepare_tables();
  const SievingPrimes sieving(static_cast<uint32_t>(sieving_bound_for_range(a)));
  config.iq_list = &tables.iq_list;
  config.rough_table = tables.rough_table.get();
  config.sieving_primes = &sieving;
  auto w = std::make_unique<Window>();
  ScanStats stats;
  double sieve_s = 0, scan_s = 0;
  int64_t cycles = 0;
  for (auto _ : state) {
    RangeOutput out;
    auto t0 = std::chrono::steady_clock::now();
    sieve_range_window(*w, range_start(a), config);
    sieve_s += seconds_since(t0);
    t0 = std::chrono::steady_clock::now();
    scan_window(*w, config, out, &stats);
    scan_s += seconds_since(t0);
    cycles += out.cycles;
  }
  state.counters["sieve_s"] = sieve_s;
  state.counters["scan_s"] = scan_s;
  state.counters["cycles"] = static_cast<double>(cycles);
#ifdef VALDRIN_STATS
  state.counters["pairs"] = static_cast<double>(stats.pairs_examined);
  state.counters["fast_pass"] = static_cast<double>(stats.pairs_fast_pass);
  state.counters["t_factored"] = static_cast<double>(stats.t_factored);
  state.counters["steps"] = static_cast<double>(stats.steps_followed);
#endif
}

void BM_range(benchmark::State& state) { run_range(state, static_cast<uint64_t>(state.range(0)), SearchConfig{}); }

void BM_class_range(benchmark::State& state) {
  SearchConfig config;
  config.bounds = digit_class(static_cast<int32_t>(state.range(1)));
  config.path = &path_functions(state.range(2) == 1 ? SearchPath::plain : SearchPath::fast);
  config.lanes = state.range(2) == 0;
  run_range(state, static_cast<uint64_t>(state.range(0)), config);
}

BENCHMARK(BM_range)->Arg(9751890)->Arg(1000000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_class_range)
    ->ArgsProduct({{97518900}, {16}, {0, 1, 2}})
    ->ArgsProduct({{975189000}, {17}, {0, 1, 2}})
    ->ArgsProduct({{9751890}, {15}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
