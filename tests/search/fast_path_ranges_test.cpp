// Real ranges searched in-process with the full iq list on the plain path and on the fast path:
// the lines each writes, to every stream and in order, are the same byte for byte once the
// seconds of the progress lines are masked. Built with the scan counters (VALDRIN_STATS), so that
// the fate of every pair is compared too: how many pass the fast reject, how many t are factored,
// how many terms are followed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/iq_list_parse.hpp"
#include "app/iq_list_read.hpp"
#include "search/iq_list_arrays.hpp"
#include "arith/sieving_primes.hpp"
#include "end_to_end_support.hpp"
#include "search/scan.hpp"
#include "search_support.hpp"
#include "support/kernel_sets.hpp"

namespace {

class FastPathRanges : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prepare_tables();
    IqList& list = test_iq_list();
    IqListParse p;
    p.values = list.iq_values.get();
    p.sums = list.iq_sums.get();
    p.capacity = list.capacity;
    iq_list_read_file(p, full_iq_list().c_str());
    ASSERT_EQ(p.fault, IqListFault::none);
    list.iq_count = p.count;
    ASSERT_EQ(list.iq_count, 7047204);
  }
};

#ifndef VALDRIN_STATS
#error "built with the scan counters only"
#endif

using Lines = std::vector<std::pair<Stream, std::string>>;

// The line with the seconds of a progress line replaced by '#'.
std::string masked(const std::string& line) {
  static const std::string time = " is done. Time = ";
  const size_t at = line.find(time);
  if (line.compare(0, 4, "q = ") != 0 || at == std::string::npos) return line;
  std::string out;
  for (size_t i = 0; i < at + time.size(); ++i) out.push_back(line[i]);
  out.push_back('#');
  return out;
}

struct Result {
  Lines lines;
  int32_t cycles = 0;
  ScanStats stats;
};

// The window indexes [lo, hi) of range a: the range is sieved in full by the path's own window
// sieve, the other entries rejected.
Result part_of_range(uint64_t a, int32_t lo, int32_t hi, bool plain, const KernelSet& kernels = processor_kernels()) {
  static const SievingPrimes sieving(static_cast<uint32_t>(sieving_bound_for_range(124999999)));
  SearchConfig config = config_of(plain ? SearchPath::plain : SearchPath::fast);
  config.sieving_primes = &sieving;
  config.kernels = &kernels;
  auto w = std::make_unique<Window>();
  sieve_range_window(*w, range_start(a), config);
  for (int32_t k = 0; k < window_size; ++k) {
    if (k < lo || k >= hi) w->window_rest[k] = 0;
  }
  RangeOutput out;
  Result r;
  scan_window(*w, config, out, &r.stats);
  for (const auto& [s, text] : out.lines) r.lines.emplace_back(s, masked(text));
  r.cycles = out.cycles;
  return r;
}

Result whole_range(uint64_t a, bool plain) { return part_of_range(a, 0, window_size, plain); }

void expect_same(const Result& plain, const Result& fast) {
  EXPECT_EQ(fast.cycles, plain.cycles);
  ASSERT_EQ(fast.lines.size(), plain.lines.size());
  for (size_t i = 0; i < plain.lines.size(); ++i) {
    EXPECT_EQ(fast.lines[i].first, plain.lines[i].first) << i;
    EXPECT_EQ(fast.lines[i].second, plain.lines[i].second) << i;
  }
  EXPECT_EQ(fast.stats.pairs_examined, plain.stats.pairs_examined);
  EXPECT_EQ(fast.stats.pairs_fast_pass, plain.stats.pairs_fast_pass);
  EXPECT_EQ(fast.stats.t_factored, plain.stats.t_factored);
  EXPECT_EQ(fast.stats.steps_followed, plain.stats.steps_followed);
  EXPECT_GT(plain.stats.steps_followed, 0u);
}

// The highest ranges: iq from 2 up, so every pair of the list's small end is admissible.
TEST_F(FastPathRanges, Range83000000) {
  const Result plain = whole_range(83000000, true);
  const Result fast = whole_range(83000000, false);
  EXPECT_GT(plain.stats.pairs_fast_pass, 100000u);
  expect_same(plain, fast);
}

TEST_F(FastPathRanges, Range60000000) { expect_same(whole_range(60000000, true), whole_range(60000000, false)); }

// The part of range 9751890 around q = 9751890788641, whose pair with iq = 64 is the amicable
// pair: one cycle, reported the same way by both paths.
TEST_F(FastPathRanges, AmicablePairOfRange9751890) {
  const Result plain = part_of_range(9751890, 770000, 800000, true);
  const Result fast = part_of_range(9751890, 770000, 800000, false);
  ASSERT_EQ(plain.cycles, 1);
  expect_same(plain, fast);
}

// The same part in every kernel set the processor runs: the same lines, counts and cycle.
TEST_F(FastPathRanges, AmicablePairOfRange9751890InEveryKernelSet) {
  const Result plain = part_of_range(9751890, 770000, 800000, true);
  for (const KernelSet* k : runnable_kernel_sets()) {
    SCOPED_TRACE(k->name);
    expect_same(plain, part_of_range(9751890, 770000, 800000, false, *k));
  }
}

// In range 0 the pairs start deep in the list (q = 401 pairs with iq in (2.49e11, 2.49e12]), and
// a progress line comes at every live index that is a multiple of 100. Range 0 is slow with the
// full list, so this runs on every 1000th entry of it, the indexes 0 to 499.
TEST_F(FastPathRanges, StartOfRange0WithEvery1000thEntry) {
  IqList& list = test_iq_list();
  std::vector<std::pair<uint64_t, uint64_t>> sample;
  for (int32_t j = 0; j < list.iq_count; j += 1000) sample.emplace_back(list.iq_values[j], list.iq_sums[j]);
  const int32_t full_count = list.iq_count;
  std::vector<uint64_t> full_values(list.iq_values.get(), list.iq_values.get() + full_count);
  std::vector<uint64_t> full_sums(list.iq_sums.get(), list.iq_sums.get() + full_count);
  set_iq_list(sample);
  const Result plain = part_of_range(0, 0, 500, true);
  const Result fast = part_of_range(0, 0, 500, false);
  std::copy(full_values.begin(), full_values.end(), list.iq_values.get());
  std::copy(full_sums.begin(), full_sums.end(), list.iq_sums.get());
  list.iq_count = full_count;
  ASSERT_EQ(plain.lines.size(), 3u);  // the progress lines of q = 1, 101 and 401
  expect_same(plain, fast);
}

// A part of range 1000000, where the pairs start at iq above 100.
TEST_F(FastPathRanges, PartOfRange1000000) {
  expect_same(part_of_range(1000000, 0, 20000, true), part_of_range(1000000, 0, 20000, false));
}

}  // namespace
