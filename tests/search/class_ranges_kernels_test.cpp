// Ranges of the 15-, 16- and 17-digit classes on the plain path and on the fast path in every
// kernel set the processor runs: the same lines, cycles and digest counts. The ranges are
// 9,751,890, 97,518,900 and 975,189,000, whose q (about 9.75 10^(D-2)) pair only with iq below
// 103, so the head of each class's list up to iq = 10^6 gives the same scan as the full list.
// A twentieth of each window is searched (the plain path takes about a minute for a whole range).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "arith/sieving_primes.hpp"
#include "search/iq_list_arrays.hpp"
#include "search/scan.hpp"
#include "search/window.hpp"
#include "search_support.hpp"
#include "support/kernel_sets.hpp"
#include "search/iq_list_rules.hpp"

namespace {

struct ClassRange {
  int32_t digits;
  uint64_t range;
};

// The list of the class (limit 10^digits) cut to iq <= 10^6.
std::vector<std::pair<uint64_t, uint64_t>> list_head(int32_t digits) {
  uint64_t limit = 1;
  for (int32_t d = 0; d < digits; ++d) limit *= 10;
  std::vector<std::pair<uint64_t, uint64_t>> head;
  for (const iq_pair& p : generate_iq_list(limit)) {
    if (p.iq > 1000000) break;
    head.emplace_back(p.iq, p.sigma);
  }
  return head;
}

struct Outcome {
  std::vector<std::pair<Stream, std::string>> lines;
  int32_t cycles = 0;
  DigestCounts digest;
};

Outcome search_part(const ClassRange& c, bool plain, const KernelSet& kernels, const SievingPrimes& sieving) {
  SearchConfig config = config_of(plain ? SearchPath::plain : SearchPath::fast);
  config.bounds = digit_class(c.digits);
  config.sieving_primes = &sieving;
  config.kernels = &kernels;
  auto w = std::make_unique<Window>();
  sieve_range_window(*w, range_start(c.range), config);
  for (int32_t k = window_size / 20; k < window_size; ++k) w->window_rest[k] = 0;
  RangeOutput out;
  scan_window(*w, config, out);
  return {out.lines, out.cycles, out.digest};
}

class ClassRanges : public ::testing::TestWithParam<ClassRange> {};

TEST_P(ClassRanges, EveryKernelSetGivesThePlainPathsLinesAndDigest) {
  const ClassRange c = GetParam();
  prepare_tables();
  set_iq_list(list_head(c.digits));
  ASSERT_GT(test_iq_list().iq_count, 100);
  const SievingPrimes sieving(static_cast<uint32_t>(sieving_bound_for_range(c.range)));
  const Outcome plain = search_part(c, true, kernel_set(KernelSetId::scalar), sieving);
  EXPECT_GT(plain.digest.followed, 1000u);
  EXPECT_GT(plain.digest.terms, 10000u);
  for (const KernelSet* k : runnable_kernel_sets()) {
    const Outcome fast = search_part(c, false, *k, sieving);
    EXPECT_EQ(fast.lines, plain.lines) << k->name;
    EXPECT_EQ(fast.cycles, plain.cycles) << k->name;
    EXPECT_EQ(fast.digest, plain.digest) << k->name;
  }
}

INSTANTIATE_TEST_SUITE_P(Classes, ClassRanges,
                         ::testing::Values(ClassRange{15, 9751890}, ClassRange{16, 97518900},
                                           ClassRange{17, 975189000}),
                         [](const auto& info) {
                           std::string name = "d";
                           name += std::to_string(info.param.digits);
                           return name;
                         });

}  // namespace
