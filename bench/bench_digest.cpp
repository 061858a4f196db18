// The cost of the range digest's checksum: digest_value on the values of a search (n and a
// 15-digit t or term), per value, as the scan adds them one at a time into one sum.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "search/range_digest.hpp"

namespace {

constexpr size_t input_count = 1024;

// Independent values added into one checksum: the throughput the scan sees, where the values
// come far apart between divisor sums.
void BM_digest_value(benchmark::State& state) {
  std::mt19937_64 rng(16);
  std::vector<uint64_t> n(input_count), v(input_count);
  for (size_t i = 0; i < input_count; ++i) {
    n[i] = 100000000000000ULL + rng() % 900000000000000ULL;
    v[i] = n[i] + rng() % 100000000000000ULL;
  }
  DigestCounts c;
  for (auto _ : state) {
    for (size_t i = 0; i < input_count; ++i) digest_value(c, n[i], v[i]);
    benchmark::DoNotOptimize(c.checksum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * input_count));
}
BENCHMARK(BM_digest_value);

// One mix whose input depends on the last: its latency.
void BM_digest_mix_latency(benchmark::State& state) {
  uint64_t x = 123456789012345ULL;
  for (auto _ : state) {
    x = digest_mix(987654321098765ULL, x);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_digest_mix_latency);

}  // namespace
