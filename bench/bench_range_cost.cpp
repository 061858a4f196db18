// What one range costs on the fast path, single-threaded, with the full iq list of its class in
// the current directory: the window sieve of both paths (alternating), the scan's pass over a
// window with no live entry, and the scan's cost per pair, measured on a sample of the range's
// pairs and multiplied by the range's exact pairs. The sample is whole q with all their iq: a 1/s
// share of the window's entries in 64 runs of consecutive entries spread over it, s chosen so that
// about the second argument's pairs remain; a range with fewer pairs than that is scanned whole.
// The sample is scanned twice, with the list less its own iq (the pieces' cost) and with the full
// list (what the own iq cost among the others). The cost of a pair depends above all on its iq (σ(iq)/iq
// decides how often t >= n), so a sample must never thin out the list. Run by hand, a few
// ranges per process, one class per process (BM_range_cost: 15 digits with iqs_selk.txt,
// BM_range_cost_d16: 16 digits with iqs_selk_d16.txt, BM_range_cost_d10: 10 digits with
// iqs_selk_d10.txt):
//   bench_range_cost --benchmark_filter='BM_range_cost/(100000|1000000)/' --benchmark_format=json
// BM_span_pairs gives the estimated pairs between consecutive sample ranges, and
// bench/class_cost.py integrates both over the class (doc/search-speed.md, "The cost of a class").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "app/iq_list_parse.hpp"
#include "search/iq_list_arrays.hpp"
#include "app/load_iq_list.hpp"
#include "arith/prime_table.hpp"
#include "arith/sieving_primes.hpp"
#include "rough/rough_table.hpp"
#include "search/iq_list_rules.hpp"
#include "search/range_cost.hpp"
#include "arith/divisor_sum.hpp"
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
  // The list without its own iq (those up to own_iq_bound, priced one by one): the pieces' pairs.
  IqList others;
  std::vector<uint64_t> other_values;
};

// The class's smallest iq, up to this bound, are priced one by one (IqCost, search/range_cost.hpp):
// every range from 10^(D-6) / own_iq_bound up meets only them.
constexpr uint64_t own_iq_bound = 400;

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
    t.others = make_iq_list(t.full.iq_count);
    for (size_t j = 0; j < t.values.size(); ++j) {
      if (t.values[j] <= own_iq_bound) continue;
      t.others.iq_values[t.others.iq_count] = t.values[j];
      t.others.iq_sums[t.others.iq_count] = t.sums[j];
      ++t.others.iq_count;
      t.other_values.push_back(t.values[j]);
    }
    return t;
  }();
  if (t.bounds.digits != digits) std::fprintf(stderr, "bench_range_cost: one class per process\n");
  return t;
}

// The fast path's configuration for the class's full list and tables.
SearchConfig config_of(const Tables& full, const SievingPrimes& sieving) {
  SearchConfig config;
  config.bounds = full.bounds;
  config.iq_list = &full.full;
  config.rough_table = full.rough_table.get();
  config.sieving_primes = &sieving;
  return config;
}

// The processor seconds of this thread that f takes: what a range costs one thread, whether or not
// the machine is shared (time slices given to other processes are not counted).
double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

template <class F>
double seconds_of(F&& f) {
  const double t0 = thread_seconds();
  f();
  return thread_seconds() - t0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The seconds of a scan of w's live entries with an empty list: the entries' own cost, no pair's.
double unpaired_pass(const Window& w, const SearchConfig& config) {
  static const IqList none = make_iq_list(1);
  SearchConfig bare = config;
  bare.iq_list = &none;
  RangeOutput out;
  return seconds_of([&] { scan_window(w, bare, out); });
}

// Keeps a 1 / s share of w's entries (all of them for s = 1): 64 runs of consecutive entries
// (fewer, one entry each, when the share has fewer entries), each in the middle of its 64th of the
// window. Not from its start: range 0's first entries (q = 1, 59, 61, ...) each pair with a large
// part of the list, and a run there would weigh them s times their share.
void keep_runs(Window& w, size_t s) {
  if (s <= 1) return;
  const size_t kept = std::max<size_t>(1, window_size / s);
  const size_t runs = std::min<size_t>(64, kept), length = kept / runs;
  std::vector<bool> keep(window_size, false);
  for (size_t r = 0; r < runs; ++r) {
    const size_t start = r * window_size / runs + (window_size / runs - length) / 2;
    for (size_t k = start; k < start + length && k < static_cast<size_t>(window_size); ++k) keep[k] = true;
  }
  for (int32_t k = 0; k < window_size; ++k)
    if (!keep[static_cast<size_t>(k)]) w.window_rest[k] = 0;
}

void BM_range_cost(benchmark::State& state) {
  const Tables& full = tables(static_cast<int32_t>(state.range(2)));
  const DigitClass& bounds = full.bounds;
  const uint64_t a = static_cast<uint64_t>(state.range(0));
  const double target = static_cast<double>(state.range(1));
  const SievingPrimes sieving(static_cast<uint32_t>(sieving_bound_for_range(bounds.last_range)));
  // The plain sieve of the larger classes takes a second a window (17 digits: not timed at all).
  const int plain_reps = bounds.digits == 15 ? 5 : bounds.digits >= 17 ? 0 : 1;
  SearchConfig config = config_of(full, sieving);
  config.iq_list = &full.others;  // the own iq are priced alone (BM_iq_cost)
  auto w = std::make_unique<Window>();
  auto sample = std::make_unique<Window>();
  for (auto _ : state) {
    std::vector<double> fast_s, plain_s;
    for (int rep = 0; rep < 5; ++rep) {
      if (rep < plain_reps) plain_s.push_back(seconds_of([&] { sieve_window(*w, range_start(a), *full.rough_table); }));
      fast_s.push_back(seconds_of([&] { sieve_window_fast(*w, range_start(a), sieving); }));
    }
    const double pairs = static_cast<double>(window_pairs(*w, full.other_values, bounds));
    // The scan's pass over the window's live entries with no iq to pair them with: its cost per
    // range beside the pairs (each entry's digest term, the loop).
    std::vector<double> pass_s;
    for (int rep = 0; rep < 5; ++rep) pass_s.push_back(unpaired_pass(*w, config));
    // The sample: a 1 / s share of the window's entries in runs of consecutive entries spread
    // evenly over it, all their q and all their iq, so that the scan meets its candidates in the
    // order and mix a run does.
    const size_t s = static_cast<size_t>(std::max(1.0, std::ceil(pairs / target)));
    *sample = *w;
    keep_runs(*sample, s);
    const double sampled = static_cast<double>(window_pairs(*sample, full.other_values, bounds));
    RangeOutput out;
    const double scan_s = seconds_of([&] { scan_window(*sample, config, out); });
    const double sample_pass = unpaired_pass(*sample, config);
    const double per_pair = sampled > 0 ? std::max(0.0, scan_s - sample_pass) / sampled : 0;
    // The same sample with the full list, the own iq among the others as a run meets them: what
    // the own iq cost there together (bench/class_cost.py sets their factor by it).
    SearchConfig all = config;
    all.iq_list = &full.full;
    const double all_sampled = static_cast<double>(window_pairs(*sample, full.values, bounds));
    RangeOutput all_out;
    const double all_scan_s = seconds_of([&] { scan_window(*sample, all, all_out); });
    const double all_per_pair = all_sampled > 0 ? std::max(0.0, all_scan_s - sample_pass) / all_sampled : 0;
    const double all_pairs = static_cast<double>(window_pairs(*w, full.values, bounds));
    state.counters["all_pairs"] = all_pairs;
    state.counters["all_ns_pair"] = all_per_pair * 1e9;
    state.counters["all_range_s"] = median(fast_s) + median(pass_s) + all_per_pair * all_pairs;
    state.counters["pairs"] = pairs;
    state.counters["est_pairs"] = estimated_pairs(full.other_values, a, a, bounds);
    state.counters["sampled"] = sampled;
    state.counters["q_step"] = static_cast<double>(s);  // 1: the whole range
    state.counters["ns_pair"] = per_pair * 1e9;
    state.counters["sieve_plain_ms"] = plain_s.empty() ? 0 : median(plain_s) * 1e3;
    state.counters["sieve_fast_ms"] = median(fast_s) * 1e3;
    state.counters["pass_ms"] = median(pass_s) * 1e3;
    state.counters["range_s"] = median(fast_s) + median(pass_s) + per_pair * pairs;
  }
}

// The sample ranges, log-spaced over the class: range 0, 1, 2 and 5 per decade, and more where
// the smallest iq leave the list's admissible part (range 10^(D-6) / iq for iq = 20, 18, 16, 12);
// in the 15-digit class also 1,300,000 and 1,700,000, where the iq above 400 leave one after the
// other and the cost per pair of those left falls from 1.8 to 1.2 µs (the mean of 1,000,000 and
// 2,000,000 priced range 1,500,000 a quarter low).
constexpr int64_t sample_ranges_15[] = {
    0,          1,          2,          5,          10,         20,         50,         100,        200,        500,
    1000,       2000,       5000,       10000,      20000,      50000,      100000,     200000,     500000,     1000000,
    1300000,    1700000,    2000000,    5000000,    10000000,   20000000,   30000000,   40000000,   49999999,   50000001,
    55555554,   55555556,   60000000,   62499999,   62500001,   70000000,   80000000,   83333332,   83333334,   90000000,
    100000000,  110000000,  124000000,  124999999};
constexpr int64_t sample_ranges_16[] = {
    0,         1,         2,         5,         10,        20,         50,         100,        200,
    500,       1000,      2000,      5000,      10000,     20000,      50000,      100000,     200000,
    500000,    1000000,   2000000,   5000000,   10000000,  20000000,   50000000,   100000000,  200000000,
    300000000, 400000000, 499999999, 500000001, 555555554, 555555556,  600000000,  624999999,  625000001,
    700000000, 800000000, 833333332, 833333334, 900000000, 1000000000, 1100000000, 1240000000, 1249999999};
// The 17-digit class: the 16-digit samples ten times as far out (its last range is
// 12,499,999,999), a sample of 2,000,000 pairs each (its pairs cost about 10 µs).
constexpr int64_t sample_ranges_17[] = {
    0,          1,          2,          5,          10,         20,          50,          100,         200,
    500,        1000,       2000,       5000,       10000,      20000,       50000,       100000,      200000,
    500000,     1000000,    2000000,    5000000,    10000000,   20000000,    50000000,    100000000,   200000000,
    500000000,  1000000000, 2000000000, 3000000000, 4000000000, 4999999999,  5000000001,  5555555554,  5555555556,
    6000000000, 6249999999, 6250000001, 7000000000, 8000000000, 8333333332,  8333333334,  9000000000,  10000000000,
    11000000000, 12400000000, 12499999999};
// The 10-digit class: its last range is 1249, the smallest iq leave at ranges 500, 555, 625 and
// 833, and its first ranges hold most of its work, so every one of ranges 0 ... 10 is a sample.
constexpr int64_t sample_ranges_10[] = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  20,  50,  100, 200,
                                        300, 400, 499, 501, 555, 556, 600, 624, 626, 700, 800, 832, 834, 900, 1000,
                                        1100, 1240, 1249};

std::vector<int64_t> own_iqs_of(int32_t digits);

// Whether the list of a limit holds the even iq, by the list's rules (53-smooth, the abundance
// bound, the gcd rule): the benchmarks are registered before any list is read.
bool listed_by_rules(uint64_t iq, uint64_t limit) {
  uint64_t rest = iq;
  for (const uint64_t p : iq_primes)
    while (rest % p == 0) rest /= p;
  const uint64_t sigma = sigma_trial(iq);
  return rest == 1 && passes_abundance_bound(iq, sigma, limit) && has_deficient_gcd(iq, sigma);
}

// The sample ranges of a class and both sides of the last range that an iq above own_iq_bound
// meets: from there on the own iq alone pair with the ranges, and the pieces price nothing.
template <size_t N>
std::vector<int64_t> with_bulk_end(const int64_t (&ranges)[N], int32_t digits) {
  const DigitClass bounds = digit_class(digits);
  std::vector<int64_t> all(std::begin(ranges), std::end(ranges));
  const std::vector<int64_t> own = own_iqs_of(digits);
  // The smallest listed iq above the bound: the first even number past it that the rules keep.
  for (uint64_t iq = own_iq_bound + 2;; iq += 2) {
    if (!listed_by_rules(iq, bounds.n_ceiling)) continue;
    const int64_t end = static_cast<int64_t>(bounds.n_ceiling / iq / window_size);
    all.push_back(end);
    all.push_back(end + 1);
    break;
  }
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}

template <size_t N>
void add_ranges(benchmark::internal::Benchmark* b, const int64_t (&ranges)[N], int32_t digits) {
  const int64_t sample_pairs = digits == 17 ? 2000000 : 8000000;
  for (const int64_t a : with_bulk_end(ranges, digits)) b->Args({a, sample_pairs, digits});
  b->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}

BENCHMARK(BM_range_cost)->Name("BM_range_cost")->Apply([](auto* b) { add_ranges(b, sample_ranges_15, 15); });
BENCHMARK(BM_range_cost)->Name("BM_range_cost_d16")->Apply([](auto* b) { add_ranges(b, sample_ranges_16, 16); });
BENCHMARK(BM_range_cost)->Name("BM_range_cost_d10")->Apply([](auto* b) { add_ranges(b, sample_ranges_10, 10); });
BENCHMARK(BM_range_cost)->Name("BM_range_cost_d17")->Apply([](auto* b) { add_ranges(b, sample_ranges_17, 17); });

// The estimated pairs of the ranges from one sample range up to the next (excluded), for the
// class's integral over those spans.
void BM_span_pairs(benchmark::State& state) {
  const Tables& full = tables(static_cast<int32_t>(state.range(2)));
  const uint64_t first = static_cast<uint64_t>(state.range(0)), next = static_cast<uint64_t>(state.range(1));
  double pairs = 0;
  for (auto _ : state) pairs = estimated_pairs(full.other_values, first, next - 1, full.bounds);
  state.counters["span_pairs"] = pairs;
}

template <size_t N>
void add_spans(benchmark::internal::Benchmark* b, const int64_t (&ranges)[N], int32_t digits) {
  const std::vector<int64_t> all = with_bulk_end(ranges, digits);
  for (size_t i = 0; i + 1 < all.size(); ++i) b->Args({all[i], all[i + 1], digits});
  b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_span_pairs)->Name("BM_span_pairs")->Apply([](auto* b) { add_spans(b, sample_ranges_15, 15); });
BENCHMARK(BM_span_pairs)->Name("BM_span_pairs_d16")->Apply([](auto* b) { add_spans(b, sample_ranges_16, 16); });
BENCHMARK(BM_span_pairs)->Name("BM_span_pairs_d10")->Apply([](auto* b) { add_spans(b, sample_ranges_10, 10); });
BENCHMARK(BM_span_pairs)->Name("BM_span_pairs_d17")->Apply([](auto* b) { add_spans(b, sample_ranges_17, 17); });

// The fixed cost of a range as a run pays it (argument: digits): the class's last 20 ranges, where
// only iq = 8 pairs with the q and its pairs cost about a nanosecond each, sieved and scanned with
// the full list one after the other on one window, as a single-thread run searches them; the
// median processor seconds a range (range_s) and their pairs (pairs, for the own iq's share).
// The sieve timed alone, five times over one window, and the pass of BM_range_cost come out lower
// than a run's (15 digits: 12 ms against 15 to 19 ms a range): its caches are warm.
void BM_range_fixed(benchmark::State& state) {
  const Tables& full = tables(static_cast<int32_t>(state.range(0)));
  const DigitClass& bounds = full.bounds;
  const SievingPrimes sieving(static_cast<uint32_t>(sieving_bound_for_range(bounds.last_range)));
  const SearchConfig config = config_of(full, sieving);
  auto w = std::make_unique<Window>();
  constexpr uint64_t ranges = 20;
  // Three passes over the ranges: a single one's median moved by a third from run to run (8.9 to
  // 12.0 ms for the 10-digit class), as other processes took the core for a while.
  constexpr int passes = 3;
  for (auto _ : state) {
    std::vector<double> range_s;
    double pairs = 0;
    for (int pass = 0; pass < passes; ++pass) {
      for (uint64_t a = bounds.last_range - ranges + 1; a <= bounds.last_range; ++a) {
        RangeOutput out;
        range_s.push_back(seconds_of([&] {
          sieve_range_window(*w, range_start(a), config);
          scan_window(*w, config, out);
        }));
        if (pass == 0) pairs += static_cast<double>(window_pairs(*w, full.values, bounds));
      }
    }
    state.counters["range_s"] = median(range_s);
    state.counters["pairs"] = pairs / ranges;
    state.counters["first_range"] = static_cast<double>(bounds.last_range - ranges + 1);
  }
}

BENCHMARK(BM_range_fixed)->Name("BM_range_fixed")->Arg(15)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_range_fixed)->Name("BM_range_fixed_d16")->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_range_fixed)->Name("BM_range_fixed_d10")->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_range_fixed)->Name("BM_range_fixed_d17")->Arg(17)->Iterations(1)->Unit(benchmark::kMillisecond);

// The cost per pair of one own iq (arguments: iq, digits), alone: eight windows evenly spaced over
// the q it pairs with (n_floor / iq < q <= n_ceiling / iq, so evenly over its pairs), each sieved
// and scanned whole with a list of that iq only; seconds of the scans less their passes over the
// window, over the windows' pairs. min_ns and max_ns: the least and the most of one window.
void BM_iq_cost(benchmark::State& state) {
  const Tables& full = tables(static_cast<int32_t>(state.range(1)));
  const DigitClass& bounds = full.bounds;
  const uint64_t iq = static_cast<uint64_t>(state.range(0));
  const auto at = std::lower_bound(full.values.begin(), full.values.end(), iq);
  if (at == full.values.end() || *at != iq) {
    state.SkipWithError("iq not in the list");
    return;
  }
  IqList one = make_iq_list(1);
  one.iq_values[0] = iq;
  one.iq_sums[0] = full.sums[static_cast<size_t>(at - full.values.begin())];
  one.iq_count = 1;
  const uint64_t single[] = {iq};
  const SievingPrimes sieving(static_cast<uint32_t>(sieving_bound_for_range(bounds.last_range)));
  SearchConfig config = config_of(full, sieving);
  config.iq_list = &one;
  auto w = std::make_unique<Window>();
  const uint64_t first = (bounds.n_floor / iq + 1) / window_size, last = bounds.n_ceiling / iq / window_size;
  constexpr int windows = 8;
  for (auto _ : state) {
    double seconds = 0, pairs = 0, least = 1e300, most = 0;
    std::vector<double> ns(windows, 0.0);
    for (int k = 0; k < windows; ++k) {
      const uint64_t a = first + (last - first) * (2 * static_cast<uint64_t>(k) + 1) / (2 * windows);
      sieve_range_window(*w, range_start(a), config);
      RangeOutput out;
      const double pass = unpaired_pass(*w, config);
      const double scan = seconds_of([&] { scan_window(*w, config, out); });
      const double n = static_cast<double>(window_pairs(*w, single, bounds));
      if (n == 0) continue;
      seconds += std::max(0.0, scan - pass);
      pairs += n;
      least = std::min(least, 1e9 * std::max(0.0, scan - pass) / n);
      most = std::max(most, 1e9 * std::max(0.0, scan - pass) / n);
      ns[static_cast<size_t>(k)] = 1e9 * std::max(0.0, scan - pass) / n;
    }
    // The first and the last half of its q apart: how much its cost drifts along its pairs.
    state.counters["low_half_ns"] = (ns[0] + ns[1] + ns[2] + ns[3]) / 4;
    state.counters["high_half_ns"] = (ns[4] + ns[5] + ns[6] + ns[7]) / 4;
    state.counters["ns_pair"] = pairs > 0 ? 1e9 * seconds / pairs : 0;
    state.counters["min_ns"] = least;
    state.counters["max_ns"] = most;
    state.counters["window_pairs"] = pairs;
  }
  state.counters["iq"] = static_cast<double>(iq);
  state.counters["first_range"] = static_cast<double>(first);
  state.counters["last_range"] = static_cast<double>(last);
  state.counters["class_pairs"] = estimated_iq_pairs(iq, 0, bounds.last_range, bounds);
}

// The listed iq up to own_iq_bound of the D-digit class, from the list's rules (registration comes
// before any list is read).
std::vector<int64_t> own_iqs_of(int32_t digits) {
  const DigitClass bounds = digit_class(digits);
  std::vector<int64_t> own;
  for (uint64_t iq = 2; iq <= own_iq_bound; iq += 2)
    if (listed_by_rules(iq, bounds.n_ceiling)) own.push_back(static_cast<int64_t>(iq));
  return own;
}

void add_own_iqs(benchmark::internal::Benchmark* b, int32_t digits) {
  for (const int64_t iq : own_iqs_of(digits)) b->Args({iq, digits});
  b->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}

BENCHMARK(BM_iq_cost)->Name("BM_iq_cost")->Apply([](auto* b) { add_own_iqs(b, 15); });
BENCHMARK(BM_iq_cost)->Name("BM_iq_cost_d16")->Apply([](auto* b) { add_own_iqs(b, 16); });
BENCHMARK(BM_iq_cost)->Name("BM_iq_cost_d10")->Apply([](auto* b) { add_own_iqs(b, 10); });
BENCHMARK(BM_iq_cost)->Name("BM_iq_cost_d17")->Apply([](auto* b) { add_own_iqs(b, 17); });

// A check range searched whole, as a single-thread run searches it (the window sieve and the scan
// with the full list), beside the model's estimate (arguments: range, digits): processor seconds
// of the thread (whole_s) and wall seconds (wall_s). bench/check_cost_model.sh runs them.
void BM_whole_range(benchmark::State& state) {
  const Tables& full = tables(static_cast<int32_t>(state.range(1)));
  const DigitClass& bounds = full.bounds;
  const uint64_t a = static_cast<uint64_t>(state.range(0));
  const SievingPrimes sieving(static_cast<uint32_t>(sieving_bound_for_range(bounds.last_range)));
  SearchConfig config = config_of(full, sieving);
  const RangeCostModel* model = class_cost_model(bounds.digits);
  auto w = std::make_unique<Window>();
  for (auto _ : state) {
    RangeOutput out;
    const auto wall0 = std::chrono::steady_clock::now();
    const double whole = seconds_of([&] {
      sieve_range_window(*w, range_start(a), config);
      scan_window(*w, config, out);
    });
    state.counters["whole_s"] = whole;
    state.counters["pairs"] = static_cast<double>(window_pairs(*w, full.values, bounds));
    state.counters["wall_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    state.counters["model_s"] = model ? estimated_seconds(*model, full.values, a, a, bounds) : 0;
  }
}

// Why the sample keeps every iq: one range's cost per pair (ns) measured whole and by both
// samples of about 2,000,000 pairs, in turn, the least of three runs each (arguments: range,
// digits). thin_ns: every s-th live q with every t-th iq of the list (s, t about the square root
// of the ratio); whole_q_ns: every live q with probability 1 / s', all its iq. Where a q pairs
// with only a few iq of very different cost (t >= n for every pair of iq = 12, for few of
// iq = 14), thinning the list drops or keeps the costly ones wholesale.
void BM_sample_methods(benchmark::State& state) {
  const Tables& full = tables(static_cast<int32_t>(state.range(1)));
  const DigitClass& bounds = full.bounds;
  const uint64_t a = static_cast<uint64_t>(state.range(0));
  const SievingPrimes sieving(static_cast<uint32_t>(sieving_bound_for_range(bounds.last_range)));
  SearchConfig config = config_of(full, sieving);
  auto w = std::make_unique<Window>();
  auto sample = std::make_unique<Window>();
  sieve_range_window(*w, range_start(a), config);
  const double pairs = static_cast<double>(window_pairs(*w, full.values, bounds));
  const double r = std::max(1.0, pairs / 2e6);
  // The thinned list: every t-th entry.
  const size_t t = static_cast<size_t>(std::ceil(std::sqrt(r)));
  const size_t s = static_cast<size_t>(std::ceil(r / static_cast<double>(t)));
  IqList thin = make_iq_list(full.full.iq_count);
  std::vector<uint64_t> thin_values;
  for (size_t j = 0; j < full.values.size(); j += t) {
    thin.iq_values[thin.iq_count] = full.values[j];
    thin.iq_sums[thin.iq_count] = full.sums[j];
    ++thin.iq_count;
    thin_values.push_back(full.values[j]);
  }
  // Scans `kept` (live entries of w, the rest zeroed) with `list` and gives seconds per pair.
  auto per_pair = [&](const std::vector<bool>& kept, const IqList& list, std::span<const uint64_t> values) {
    *sample = *w;
    for (int32_t k = 0; k < window_size; ++k)
      if (!kept[static_cast<size_t>(k)]) sample->window_rest[k] = 0;
    config.iq_list = &list;
    const double n = static_cast<double>(window_pairs(*sample, values, bounds));
    double best = 1e300;
    for (int rep = 0; rep < 3; ++rep) {
      RangeOutput out;
      best = std::min(best, seconds_of([&] { scan_window(*sample, config, out); }));
    }
    return best / n;
  };
  std::vector<bool> all(window_size, true), every_sth(window_size, false), whole_q(window_size, false);
  std::mt19937_64 pick(a);
  const size_t s_whole = static_cast<size_t>(std::ceil(r));
  for (int32_t k = 0, live = 0; k < window_size; ++k) {
    if (w->window_rest[k] == 0) continue;
    every_sth[static_cast<size_t>(k)] = live++ % s == 0;
    whole_q[static_cast<size_t>(k)] = pick() % s_whole == 0;
  }
  for (auto _ : state) {
    state.counters["whole_ns"] = 1e9 * per_pair(all, full.full, full.values);
    state.counters["thin_ns"] = 1e9 * per_pair(every_sth, thin, thin_values);
    state.counters["whole_q_ns"] = 1e9 * per_pair(whole_q, full.full, full.values);
  }
  state.counters["pairs"] = pairs;
  state.counters["iq_step"] = static_cast<double>(t);
  state.counters["q_step"] = static_cast<double>(s);
}

BENCHMARK(BM_sample_methods)->Args({1000000, 15})->Args({3000000, 15})->Args({10000000, 15})
    ->Args({30000000, 15})->Args({70, 10})->Args({300000, 15})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The check ranges: spread over each modelled class and none of them a sample range, so that a
// check also tests the model between its samples.
constexpr int64_t check_ranges_15[] = {150000,   300000,   700000,   1500000,  3000000,  7000000,  15000000,
                                       25000000, 45000000, 57000000, 65000000, 75000000, 95000000, 120000000};
constexpr int64_t check_ranges_16[] = {3000000,   7000000,   15000000,  35000000,  70000000,  150000000,
                                       250000000, 450000000, 520000000, 580000000, 650000000, 750000000, 950000000};
constexpr int64_t check_ranges_10[] = {15, 30, 70, 150, 250, 350, 450, 520, 580, 650, 750, 850, 950, 1050, 1200};
constexpr int64_t check_ranges_17[] = {30000000,   70000000,   150000000,  350000000,  700000000,
                                       1500000000, 2600000000, 4500000000, 5200000000, 5800000000,
                                       6500000000, 7500000000, 9500000000};

template <size_t N>
void add_checks(benchmark::internal::Benchmark* b, const int64_t (&ranges)[N], int64_t digits) {
  for (int64_t a : ranges) b->Args({a, digits});
  b->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}

BENCHMARK(BM_whole_range)->Name("BM_whole_range")->Apply([](auto* b) { add_checks(b, check_ranges_15, 15); });
BENCHMARK(BM_whole_range)->Name("BM_whole_range_d16")->Apply([](auto* b) { add_checks(b, check_ranges_16, 16); });
BENCHMARK(BM_whole_range)->Name("BM_whole_range_d10")->Apply([](auto* b) { add_checks(b, check_ranges_10, 10); });
BENCHMARK(BM_whole_range)->Name("BM_whole_range_d17")->Apply([](auto* b) { add_checks(b, check_ranges_17, 17); });

// The model's estimate of the whole 15-digit class and what computing it costs.
void BM_class_estimate(benchmark::State& state) {
  const Tables& full = tables(15);
  double seconds = 0;
  for (auto _ : state) seconds = estimated_seconds(fifteen_digit_cost, full.values, 0, full.bounds.last_range, full.bounds);
  state.counters["class_years"] = seconds / (365.25 * 86400);
}

BENCHMARK(BM_class_estimate)->Unit(benchmark::kMillisecond);

}  // namespace
