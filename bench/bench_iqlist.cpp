// Benchmarks of the iq list generator: the enumeration with both rules for the full limit and
// smaller ones, and the formatting of the full list (to /dev/null, no disk).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "search/iq_list_rules.hpp"
#include "app/iq_list_output.hpp"

static void BM_GenerateIqList(benchmark::State& state) {
  const uint64_t limit = static_cast<uint64_t>(state.range(0));
  size_t entries = 0;
  for (auto _ : state) {
    const std::vector<iq_pair> list = generate_iq_list(limit);
    entries = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_GenerateIqList)->Arg(1000000000LL)->Arg(1000000000000LL)->Arg(1000000000000000LL)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

static void BM_FormatFullIqList(benchmark::State& state) {
  const std::vector<iq_pair> list = generate_iq_list(iq_list_default_limit);
  const int fd = open("/dev/null", O_WRONLY);
  for (auto _ : state) benchmark::DoNotOptimize(write_iq_pairs(fd, list));
  close(fd);
}
BENCHMARK(BM_FormatFullIqList)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
