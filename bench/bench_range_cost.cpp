// What one range costs on the fast path, single-threaded, with the full iq list of its class in
// the current directory: the window sieve of both paths (alternating), the scan's pass over a
// window with no live entry, and the scan's cost per pair, measured on a sample of the range's
// pairs (every s-th live q with every t-th iq of the list, s and t chosen so that about the
// second argument's pairs remain) and multiplied by the range's exact pairs. Run by hand, a few
// ranges per process, one class per process (BM_range_cost: 15 digits with iqs_selk.txt,
// BM_range_cost_d16: 16 digits with iqs_selk_d16.txt, BM_range_cost_d10: 10 digits with
// iqs_selk_d10.txt):
//   bench_range_cost --benchmark_filter='BM_range_cost/(100000|1000000)/' --benchmark_format=json
// BM_span_pairs gives the estimated pairs between consecutive sample ranges, and
// bench/class_cost.py integrates both over the class (doc/search-speed.md, "The cost of a class").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

#include "app/iq_list_parse.hpp"
#include "search/iq_list_arrays.hpp"
#include "app/load_iq_list.hpp"
#include "arith/prime_table.hpp"
#include "arith/sieving_primes.hpp"
#include "rough/rough_table.hpp"
#include "search/range_cost.hpp"
#include "search/scan.hpp"
#include "search/window.hpp"

namespace {

// The class of D digits with the full list of the current directory (its first iq gives the last
// range), the list's entries also as vectors, and the rough table: built once per process, for
// the one class a process measures.
struct Tables {
  DigitClass bounds;
  IqList full;
  std::vector<uint64_t> values, sums;
  std::unique_ptr<RoughTable> rough_table;
};

const Tables& tables(int32_t digits) {
  static const Tables t = [digits] {
    Tables t;
    t.bounds = digit_class(digits);
    OutputStreams streams;
    if (!load_iq_list(streams, t.full, t.bounds)) std::fprintf(stderr, "bench_range_cost: no iq list of the class here\n");
    t.rough_table = build_rough_table(*make_prime_table(), 2);
    t.values.assign(t.full.iq_values.get(), t.full.iq_values.get() + t.full.iq_count);
    t.sums.assign(t.full.iq_sums.get(), t.full.iq_sums.get() + t.full.iq_count);
    if (!t.values.empty()) t.bounds.last_range = class_last_range(t.bounds.n_ceiling, t.values[0]);
    return t;
  }();
  if (t.bounds.digits != digits) std::fprintf(stderr, "bench_range_cost: one class per process\n");
  return t;
}

// Every t-th entry of the full list, as the list the scan reads.
void take_every_tth_iq(const Tables& full, size_t t, IqList& list) {
  list = make_iq_list(full.full.iq_count);
  for (size_t j = 0; j < full.values.size(); j += t) {
    list.iq_values[list.iq_count] = full.values[j];
    list.iq_sums[list.iq_count] = full.sums[j];
    ++list.iq_count;
  }
}

template <class F>
double seconds_of(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_range_cost(benchmark::State& state) {
  const Tables& full = tables(static_cast<int32_t>(state.range(2)));
  const DigitClass& bounds = full.bounds;
  const uint64_t a = static_cast<uint64_t>(state.range(0));
  const double target = static_cast<double>(state.range(1));
  const SievingPrimes sieving(static_cast<uint32_t>(sieving_bound_for_range(bounds.last_range)));
  // The plain sieve of the larger classes takes a second a window: timed once there.
  const int plain_reps = bounds.digits == 15 ? 5 : 1;
  IqList list;
  SearchConfig config;
  config.bounds = bounds;
  config.iq_list = &list;
  config.rough_table = full.rough_table.get();
  config.sieving_primes = &sieving;
  auto w = std::make_unique<Window>();
  auto sample = std::make_unique<Window>();
  for (auto _ : state) {
    std::vector<double> fast_s, plain_s;
    for (int rep = 0; rep < 5; ++rep) {
      if (rep < plain_reps) plain_s.push_back(seconds_of([&] { sieve_window(*w, range_start(a), *full.rough_table); }));
      fast_s.push_back(seconds_of([&] { sieve_window_fast(*w, range_start(a), sieving); }));
    }
    const double pairs = static_cast<double>(window_pairs(*w, full.values, bounds));
    // The scan's pass over a window without live entries: its cost per range beside the pairs.
    *sample = *w;
    std::fill(std::begin(sample->window_rest), std::end(sample->window_rest), 0);
    take_every_tth_iq(full, 1, list);
    std::vector<double> pass_s;
    for (int rep = 0; rep < 5; ++rep) {
      RangeOutput out;
      pass_s.push_back(seconds_of([&] { scan_window(*sample, config, out); }));
    }
    // The sample: r = pairs / target split into s (q) and t (iq), each about sqrt(r).
    const double r = std::max(1.0, pairs / target);
    const size_t t = static_cast<size_t>(std::ceil(std::sqrt(r)));
    const size_t s = static_cast<size_t>(std::ceil(r / static_cast<double>(t)));
    *sample = *w;
    for (int32_t k = 0, live = 0; k < window_size; ++k) {
      if (sample->window_rest[k] == 0) continue;
      if (live++ % s != 0) sample->window_rest[k] = 0;
    }
    take_every_tth_iq(full, t, list);
    const double sampled = static_cast<double>(
        window_pairs(*sample, {list.iq_values.get(), static_cast<size_t>(list.iq_count)}, bounds));
    RangeOutput out;
    const double scan_s = seconds_of([&] { scan_window(*sample, config, out); });
    const double per_pair = sampled > 0 ? std::max(0.0, scan_s - median(pass_s)) / sampled : 0;
    state.counters["pairs"] = pairs;
    state.counters["est_pairs"] = estimated_pairs(full.values, a, a, bounds);
    state.counters["sampled"] = sampled;
    state.counters["q_step"] = static_cast<double>(s);
    state.counters["iq_step"] = static_cast<double>(t);
    state.counters["ns_pair"] = per_pair * 1e9;
    state.counters["sieve_plain_ms"] = median(plain_s) * 1e3;
    state.counters["sieve_fast_ms"] = median(fast_s) * 1e3;
    state.counters["pass_ms"] = median(pass_s) * 1e3;
    state.counters["range_s"] = median(fast_s) + median(pass_s) + per_pair * pairs;
  }
}

// The sample ranges, log-spaced over the class: range 0, 1, 2 and 5 per decade, and more where
// the smallest iq leave the list's admissible part (range 10^(D-6) / iq for iq = 20, 18, 16, 12).
constexpr int64_t sample_ranges_15[] = {
    0,        1,        2,        5,        10,       20,       50,       100,       200,       500,
    1000,     2000,     5000,     10000,    20000,    50000,    100000,   200000,    500000,    1000000,
    2000000,  5000000,  10000000, 20000000, 30000000, 40000000, 49999999, 50000001,  55555554,  55555556,
    60000000, 62499999, 62500001, 70000000, 80000000, 83333332, 83333334, 90000000,  100000000, 110000000,
    124000000, 124999999};
constexpr int64_t sample_ranges_16[] = {
    0,         1,         2,         5,         10,        20,         50,         100,        200,
    500,       1000,      2000,      5000,      10000,     20000,      50000,      100000,     200000,
    500000,    1000000,   2000000,   5000000,   10000000,  20000000,   50000000,   100000000,  200000000,
    300000000, 400000000, 499999999, 500000001, 555555554, 555555556,  600000000,  624999999,  625000001,
    700000000, 800000000, 833333332, 833333334, 900000000, 1000000000, 1100000000, 1240000000, 1249999999};
// The 10-digit class: its last range is 1249, the smallest iq leave at ranges 500, 555, 625 and
// 833, and its first ranges hold most of its work, so every one of ranges 0 ... 10 is a sample.
constexpr int64_t sample_ranges_10[] = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  20,  50,  100, 200,
                                        300, 400, 499, 501, 555, 556, 600, 624, 626, 700, 800, 832, 834, 900, 1000,
                                        1100, 1240, 1249};

template <size_t N>
void add_ranges(benchmark::internal::Benchmark* b, const int64_t (&ranges)[N], int64_t digits) {
  for (int64_t a : ranges) b->Args({a, 2000000, digits});
  b->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}

BENCHMARK(BM_range_cost)->Name("BM_range_cost")->Apply([](auto* b) { add_ranges(b, sample_ranges_15, 15); });
BENCHMARK(BM_range_cost)->Name("BM_range_cost_d16")->Apply([](auto* b) { add_ranges(b, sample_ranges_16, 16); });
BENCHMARK(BM_range_cost)->Name("BM_range_cost_d10")->Apply([](auto* b) { add_ranges(b, sample_ranges_10, 10); });

// The estimated pairs of the ranges from one sample range up to the next (excluded), for the
// class's integral over those spans.
void BM_span_pairs(benchmark::State& state) {
  const Tables& full = tables(static_cast<int32_t>(state.range(2)));
  const uint64_t first = static_cast<uint64_t>(state.range(0)), next = static_cast<uint64_t>(state.range(1));
  double pairs = 0;
  for (auto _ : state) pairs = estimated_pairs(full.values, first, next - 1, full.bounds);
  state.counters["span_pairs"] = pairs;
}

template <size_t N>
void add_spans(benchmark::internal::Benchmark* b, const int64_t (&ranges)[N], int64_t digits) {
  for (size_t i = 0; i + 1 < N; ++i) b->Args({ranges[i], ranges[i + 1], digits});
  b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_span_pairs)->Name("BM_span_pairs")->Apply([](auto* b) { add_spans(b, sample_ranges_15, 15); });
BENCHMARK(BM_span_pairs)->Name("BM_span_pairs_d16")->Apply([](auto* b) { add_spans(b, sample_ranges_16, 16); });
BENCHMARK(BM_span_pairs)->Name("BM_span_pairs_d10")->Apply([](auto* b) { add_spans(b, sample_ranges_10, 10); });

// The model's estimate of the whole 15-digit class and what computing it costs.
void BM_class_estimate(benchmark::State& state) {
  const Tables& full = tables(15);
  double seconds = 0;
  for (auto _ : state) seconds = estimated_seconds(fifteen_digit_cost, full.values, 0, full.bounds.last_range, full.bounds);
  state.counters["class_years"] = seconds / (365.25 * 86400);
}

BENCHMARK(BM_class_estimate)->Unit(benchmark::kMillisecond);

}  // namespace
