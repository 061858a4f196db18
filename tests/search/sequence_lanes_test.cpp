// The lanes that follow many pairs at once against the plain path following them one by one:
// the same lines, in the same order, for random pairs whose sequences end in every way, with the
// crafted cycles and a too-long sequence placed among them so that lanes finish out of order.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "arith/divisor_sum.hpp"
#include "search/scan.hpp"
#include "search/sequence_lanes.hpp"
#include "search/window.hpp"
#include "search_support.hpp"
#include "support/kernel_sets.hpp"

namespace {

constexpr uint64_t amicable_small = 624121010473024ULL;
constexpr uint64_t amicable_large = 634027693178816ULL;
constexpr uint64_t amicable_into = 977291093943802ULL;  // s(amicable_into) = amicable_large
// The sequence after t_long keeps 27 terms in (10^10, t_long), then falls below 10^10.
constexpr uint64_t t_long = 661262350986526ULL;
constexpr uint64_t plain_n = 200000000000002ULL;  // on none of these sequences

using Lines = std::vector<std::pair<Stream, std::string>>;
using Pairs = std::vector<std::pair<uint64_t, uint64_t>>;

// The configuration of a path for the class of D-digit n with the given step limit.
SearchConfig class_config(SearchPath path, bool lanes, int32_t step_limit, int32_t digits) {
  SearchConfig c = config_of(path, lanes, step_limit);
  c.bounds = digit_class(digits);
  c.bounds.step_limit = step_limit;
  return c;
}

// The lines of the pairs followed one after the other on the plain path; stats (if given) counts
// the terms computed.
RangeOutput plain_following(const Pairs& pairs, int32_t step_limit, ScanStats* stats = nullptr, int32_t digits = 15) {
  const SearchConfig plain = class_config(SearchPath::plain, false, step_limit, digits);
  RangeOutput out;
  for (const auto& [n, t] : pairs) {
    const uint64_t st = sigma_trial(t) - t;
    if (st < t && st > plain.bounds.term_floor) follow_sequence(plain, n, t, st, out, stats);
  }
  return out;
}

RangeOutput lane_following(const Pairs& pairs, int32_t step_limit, ScanStats* stats = nullptr, int32_t digits = 15,
                           const KernelSet& kernels = processor_kernels()) {
  RangeOutput out;
  SearchConfig config = class_config(SearchPath::fast, true, step_limit, digits);
  config.kernels = &kernels;
  SequenceLanes lanes(config, out, stats);
  for (const auto& [n, t] : pairs) lanes.add(n, t);
  lanes.drain();
  return out;
}

// Random even n in (10^14, 10^15] with t = s(n) >= n, and the crafted pairs among them.
Pairs mixed_pairs(int count, uint32_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_int_distribution<uint64_t> pick(50000000000001ULL, 500000000000000ULL);
  Pairs pairs;
  const Pairs crafted = {{amicable_small, amicable_large}, {plain_n, t_long}, {amicable_large, amicable_into},
                         {plain_n, amicable_into}};
  while (static_cast<int>(pairs.size()) < count) {
    if (pairs.size() % 97 == 5) pairs.push_back(crafted[(pairs.size() / 97) % crafted.size()]);
    const uint64_t n = 2 * pick(gen);
    const uint64_t t = sigma_trial(n) - n;
    if (t >= n) pairs.emplace_back(n, t);
  }
  return pairs;
}

class Lanes : public ::testing::TestWithParam<int32_t> {
 protected:
  static void SetUpTestSuite() { prepare_tables(); }
};

TEST_P(Lanes, SameLinesInPairOrderAsOneByOnePlain) {
  const int32_t limit = GetParam();
  const Pairs pairs = mixed_pairs(3000, 20261222u + static_cast<uint32_t>(limit));
  const RangeOutput want = plain_following(pairs, limit);
  const RangeOutput got = lane_following(pairs, limit);
  EXPECT_EQ(got.lines, want.lines);
  EXPECT_EQ(got.cycles, want.cycles);
  EXPECT_EQ(got.digest, want.digest);
  // The crafted cycles are there, and with the short limit so are too-long lines.
  EXPECT_GE(want.cycles, 2 * (3000 / 97 / 4));
  if (limit == 16) {
    EXPECT_GT(want.lines.size(), 100u);
  }
}

INSTANTIATE_TEST_SUITE_P(StepLimits, Lanes, ::testing::Values(16, 32, 1024));

// Random pairs of the 16- and 17-digit classes, whose t, terms and rough rests are mostly above
// the vector kernels' 2^50 (the chains, the folded trial division, find_factor at once): the
// same lines and, in the statistics build, the same counters as the plain path.
TEST(LanesLargerClasses, SameLinesAndCountsAsOneByOnePlain) {
  prepare_tables();
  for (const int32_t digits : {16, 17}) {
    const uint64_t floor = digit_class(digits).n_floor, ceiling = digit_class(digits).n_ceiling;
    std::mt19937_64 gen(20261224u + static_cast<uint32_t>(digits));
    std::uniform_int_distribution<uint64_t> pick(floor / 2 + 1, ceiling / 2);
    Pairs pairs;
    while (pairs.size() < 3000) {
      const uint64_t n = 2 * pick(gen);
      const uint64_t t = sigma_trial(n) - n;
      if (t >= n) pairs.emplace_back(n, t);
    }
    for (const int32_t limit : {16, 1024}) {
      ScanStats plain_stats, lane_stats;
      const RangeOutput want = plain_following(pairs, limit, &plain_stats, digits);
      const RangeOutput got = lane_following(pairs, limit, &lane_stats, digits);
      EXPECT_EQ(got.lines, want.lines) << digits << " digits, step limit " << limit;
      EXPECT_EQ(got.cycles, want.cycles);
      if (limit == 16) {
        EXPECT_GT(want.lines.size(), 10u) << digits;  // too-long lines among them
      }
#ifdef VALDRIN_STATS
      EXPECT_EQ(lane_stats.steps_followed, plain_stats.steps_followed) << digits;
      EXPECT_GT(plain_stats.steps_followed, 3000u) << digits;
#endif
    }
  }
}

// Every kernel set the processor runs gives the lanes the same lines, cycles and digest as the
// plain path, on pairs of the 15-, 16- and 17-digit classes (rests below and above 2^50).
TEST(LanesKernelSets, EveryKernelSetSameLinesAsOneByOnePlain) {
  prepare_tables();
  for (const int32_t digits : {15, 16, 17}) {
    const uint64_t floor = digit_class(digits).n_floor, ceiling = digit_class(digits).n_ceiling;
    std::mt19937_64 gen(20261225u + static_cast<uint32_t>(digits));
    std::uniform_int_distribution<uint64_t> pick(floor / 2 + 1, ceiling / 2);
    Pairs pairs = digits == 15 ? mixed_pairs(1000, 20261225u) : Pairs{};
    while (pairs.size() < 1000) {
      const uint64_t n = 2 * pick(gen);
      const uint64_t t = sigma_trial(n) - n;
      if (t >= n) pairs.emplace_back(n, t);
    }
    const RangeOutput want = plain_following(pairs, 1024, nullptr, digits);
    for (const KernelSet* k : runnable_kernel_sets()) {
      const RangeOutput got = lane_following(pairs, 1024, nullptr, digits, *k);
      EXPECT_EQ(got.lines, want.lines) << digits << " digits, " << k->name << " kernels";
      EXPECT_EQ(got.cycles, want.cycles) << k->name;
      EXPECT_EQ(got.digest, want.digest) << k->name;
    }
    if (digits == 15) {
      EXPECT_GT(want.cycles, 0);
    }
  }
}

// A too-long pair whose lane runs on while later pairs end at once: its lines still come first.
TEST_F(Lanes, LongPairsLinesPrecedeLaterQuickCycles) {
  const Pairs pairs = {{plain_n, t_long}, {amicable_small, amicable_large}, {plain_n, t_long},
                       {amicable_large, amicable_into}};
  const std::string long_line = std::to_string(plain_n).append(" produces too long sequence");
  const RangeOutput got = lane_following(pairs, 16);
  EXPECT_EQ(got.lines, plain_following(pairs, 16).lines);
  ASSERT_GE(got.lines.size(), 2u);
  EXPECT_EQ(got.lines[0], (std::pair<Stream, std::string>{Stream::console, long_line}));
  EXPECT_EQ(got.cycles, 2);
}

// The first tenth of a real window with two iq just below abundance (the pairs that pass are
// those whose q makes n abundant): the scan's lines, and in the statistics build its counters, on
// the plain path, the serial fast path and the lanes.
TEST_F(Lanes, RealWindowSameLinesOnEveryPath) {
  set_iq_list({{128, 255}, {512, 1023}});
  auto w = rejected_window();
  sieve_window(*w, range_start(1000000), test_rough_table());
  for (int32_t i = 100000; i < window_size; ++i) w->window_rest[i] = 0;  // the first tenth only
  const auto scan_with = [&](bool plain, bool lanes, const KernelSet& kernels) {
    RangeOutput out;
    ScanStats stats;
    SearchConfig config = config_of(plain ? SearchPath::plain : SearchPath::fast, lanes);
    config.kernels = &kernels;
    scan_window(*w, config, out, &stats);
    return std::make_pair(out, stats);
  };
  const auto [plain, plain_stats] = scan_with(true, false, processor_kernels());
#ifdef VALDRIN_STATS
  EXPECT_GT(plain_stats.steps_followed, 1000u);
#endif
  // The fast path in every kernel set the processor runs.
  for (const KernelSet* k : runnable_kernel_sets()) {
    const auto [serial, serial_stats] = scan_with(false, false, *k);
    const auto [lanes, lanes_stats] = scan_with(false, true, *k);
    EXPECT_EQ(serial.lines, plain.lines) << k->name;
    EXPECT_EQ(lanes.lines, plain.lines) << k->name;
    EXPECT_EQ(lanes.cycles, plain.cycles) << k->name;
    EXPECT_EQ(lanes.digest, plain.digest) << k->name;
#ifdef VALDRIN_STATS
    for (const ScanStats* s : {&serial_stats, &lanes_stats}) {
      EXPECT_EQ(s->pairs_fast_pass, plain_stats.pairs_fast_pass) << k->name;
      EXPECT_EQ(s->t_factored, plain_stats.t_factored) << k->name;
      EXPECT_EQ(s->steps_followed, plain_stats.steps_followed) << k->name;
    }
#endif
  }
}

// t = 2 p^2 q with primes p, q above 1223: the rough rest p^2 q needs a split whose parts are not
// coprime, so a wrong coprimality test gives a wrong s(t) and a different sequence. In the
// statistics build the number of terms computed shows it even when no line is written.
TEST_F(Lanes, RestsWithARepeatedPrimeFactor) {
  std::mt19937_64 gen(7);
  const auto prime_from = [&](uint64_t lo, uint64_t hi) {
    uint64_t p = lo + gen() % (hi - lo);
    while (sigma_trial(p) != p + 1) ++p;
    return p;
  };
  Pairs pairs;
  while (pairs.size() < 300) {
    const uint64_t p = prime_from(1229, pairs.size() % 2 == 0 ? 1500 : 30000);
    const uint64_t q = prime_from(100000000000000ULL / (2 * p * p), 450000000000000ULL / (2 * p * p));
    const uint64_t t = 2 * p * p * q;
    if (t > 100000000000000ULL) pairs.emplace_back(plain_n, t);
  }
  ScanStats plain_stats, lane_stats;
  EXPECT_EQ(lane_following(pairs, 1024, &lane_stats).lines, plain_following(pairs, 1024, &plain_stats).lines);
#ifdef VALDRIN_STATS
  EXPECT_EQ(lane_stats.steps_followed, plain_stats.steps_followed);
  EXPECT_GT(plain_stats.steps_followed, 300u);
#endif
}

TEST_F(Lanes, NothingAddedWritesNothing) {
  RangeOutput out;
  {
    SequenceLanes lanes(config_of(), out);
    lanes.drain();
    lanes.drain();
  }
  EXPECT_TRUE(out.lines.empty());
}

}  // namespace
