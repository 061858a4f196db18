// Loading a full-size iq list: 7,047,204 pairs of 53-smooth even iq up to 10^15 with their
// divisor sums (about 212 MB of text, the size of the real list), written once to a temporary
// file and then read and checked into the global iq list, by the sequential reader and by the
// parallel one. VALDRIN_BENCH_IQ_LIST=<file> loads that file instead (for example the real list).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/iq_list_parse.hpp"
#include "app/iq_list_parallel.hpp"
#include "app/iq_list_read.hpp"
#include "app/iq_list_sigma.hpp"
#include "search/digit_class.hpp"
#include "search/iq_list_arrays.hpp"

namespace {

constexpr size_t full_list_pairs = 7047204;

// Distinct random 53-smooth even numbers from 10^12 to 10^15, ascending.
std::vector<uint64_t> smooth_even_numbers(size_t n) {
  static const uint64_t small_primes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53};
  std::mt19937_64 rng(1);
  std::vector<uint64_t> v;
  while (v.size() < n) {
    const size_t want = n - v.size();
    for (size_t i = 0; i < want + want / 8; ++i) {
      const uint64_t bound = 1000000000000ull + rng() % 999000000000000ull;
      uint64_t x = 2;
      for (int tries = 0; tries < 60; ++tries) {
        const uint64_t p = small_primes[rng() % 16];
        if (x <= bound / p) x *= p;
      }
      v.push_back(x);
    }
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  }
  v.resize(n);
  return v;
}

struct ListFile {
  std::filesystem::path path;
  size_t bytes = 0;
  bool generated = false;
  ListFile() {
    if (const char* given = std::getenv("VALDRIN_BENCH_IQ_LIST")) {
      path = given;
      bytes = std::filesystem::file_size(path);
      return;
    }
    generated = true;
    path = std::filesystem::temp_directory_path() / ("valdrin-bench-iqs-" + std::to_string(getpid()) + ".txt");
    std::FILE* f = std::fopen(path.c_str(), "w");
    for (uint64_t iq : smooth_even_numbers(full_list_pairs)) {
      unsigned __int128 s;
      smooth_sigma(iq, s);
      bytes += static_cast<size_t>(std::fprintf(f, "%llu %llu\n", static_cast<unsigned long long>(iq),
                                                static_cast<unsigned long long>(s)));
    }
    std::fclose(f);
  }
  ~ListFile() {
    if (generated) std::filesystem::remove(path);
  }
};

void BM_LoadFullSizeIqList(benchmark::State& state) {
  static ListFile file;
  static IqList list = make_iq_list(max_list_capacity);
  int32_t count = 0;
  for (auto _ : state) {
    IqListParse p;
    p.values = list.iq_values.get();
    p.sums = list.iq_sums.get();
    p.capacity = list.capacity;
    iq_list_read_file(p, file.path.c_str());
    if (p.fault != IqListFault::none) state.SkipWithError(iq_list_fault_message(p, "list").c_str());
    count = p.count;
  }
  state.counters["pairs"] = count;
  state.counters["MB"] = static_cast<double>(file.bytes) / 1e6;
}

BENCHMARK(BM_LoadFullSizeIqList)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// The same list read by iq_list_read_file_parallel on state.range(0) threads (1: the sequential
// reader), in blocks of state.range(1) KiB.
void BM_LoadFullSizeIqListParallel(benchmark::State& state) {
  static ListFile file;
  static IqList list = make_iq_list(max_list_capacity);
  const auto threads = static_cast<int>(state.range(0));
  const auto block_size = static_cast<size_t>(state.range(1)) << 10;
  int32_t count = 0;
  bool parallel = false;
  for (auto _ : state) {
    IqListParse p;
    p.values = list.iq_values.get();
    p.sums = list.iq_sums.get();
    p.capacity = list.capacity;
    parallel = iq_list_read_file_parallel(p, file.path.c_str(), threads, block_size);
    if (p.fault != IqListFault::none) state.SkipWithError(iq_list_fault_message(p, "list").c_str());
    count = p.count;
  }
  state.counters["pairs"] = count;
  state.counters["parallel"] = parallel;
}

BENCHMARK(BM_LoadFullSizeIqListParallel)
    ->ArgNames({"threads", "block_KiB"})
    ->Args({1, 256})
    ->Args({4, 256})
    ->Args({15, 256})
    ->Args({15, 4096})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);

}  // namespace
