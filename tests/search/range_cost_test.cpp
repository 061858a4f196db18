// The pairs of ranges and the cost model: the exact pairs of a window against an enumeration of
// its own, the per-iq estimate against the exact pairs of every range of a small class, the span
// estimate against the sum of its ranges, the own iq's factors and the relative cost by q.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "arith/sieving_primes.hpp"
#include "search/range_cost.hpp"
#include "search/range_part.hpp"
#include "search/window.hpp"
#include "search_support.hpp"

namespace {

// A small class: 10^10 < n <= 10^11, iq the even numbers from 1,000 to 100,000 whose prime
// factors are at most 53, so q runs to 10^8 (ranges 0 ... 99).
constexpr DigitClass small_class = digit_class(11);
constexpr uint64_t small_class_last_range = 99;

bool smooth_53(uint64_t x) {
  for (uint64_t p : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53}) {
    while (x % p == 0) x /= p;
  }
  return x == 1;
}

std::vector<uint64_t> small_class_iqs() {
  std::vector<uint64_t> iqs;
  for (uint64_t x = 1000; x <= 100000; x += 2) {
    if (smooth_53(x)) iqs.push_back(x);
  }
  return iqs;
}

class RangeCost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    iqs = new std::vector<uint64_t>(small_class_iqs());
    primes = new SievingPrimes(static_cast<uint32_t>(sieving_bound_for_range(small_class_last_range)));
  }
  static void TearDownTestSuite() {
    delete iqs;
    delete primes;
  }
  // The exact pairs of range a.
  static uint64_t exact_pairs(uint64_t a) {
    auto w = rejected_window();
    sieve_window_fast(*w, range_start(a), *primes);
    return window_pairs(*w, *iqs, small_class);
  }
  static std::vector<uint64_t>* iqs;
  static SievingPrimes* primes;
};

std::vector<uint64_t>* RangeCost::iqs = nullptr;
SievingPrimes* RangeCost::primes = nullptr;

// Every q of the range checked for a prime factor up to 53 by division, every iq of the list
// tried: the pairs counted one by one.
TEST_F(RangeCost, WindowPairsMatchAnEnumeration) {
  for (uint64_t a : {0ULL, 1ULL, 37ULL, 99ULL}) {
    const uint64_t start = range_start(a);
    uint64_t want = 0;
    for (uint64_t q = start; q < start + window_size; ++q) {
      bool live = true;
      for (uint64_t p : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53}) live = live && q % p != 0;
      if (!live) continue;
      for (uint64_t iq : *iqs) {
        const uint64_t n = iq * q;
        if (n > small_class.n_floor && n <= small_class.n_ceiling) ++want;
      }
    }
    EXPECT_EQ(exact_pairs(a), want) << "range " << a;
  }
}

// The estimate of each range within 2 % of its exact pairs, the whole class within 0.2 %.
TEST_F(RangeCost, EstimateFollowsTheExactPairsOfEveryRange) {
  double exact_total = 0;
  for (uint64_t a = 0; a <= small_class_last_range; ++a) {
    const double exact = static_cast<double>(exact_pairs(a));
    exact_total += exact;
    EXPECT_NEAR(estimated_pairs(*iqs, a, a, small_class), exact, 0.02 * exact + 50) << "range " << a;
  }
  EXPECT_GT(exact_total, 1e6);
  EXPECT_NEAR(estimated_pairs(*iqs, 0, small_class_last_range, small_class), exact_total, 0.002 * exact_total);
  // Range 100 starts at q = 10^8, whose n = 1,000 q is 10^11 (q even, yet counted by the density).
  EXPECT_EQ(estimated_pairs(*iqs, small_class_last_range + 2, 1000000, small_class), 0.0);
  EXPECT_EQ(estimated_pairs(*iqs, 5, 4, small_class), 0.0);
  EXPECT_NEAR(live_q_density(), 0.136087, 0.000001);
}

// A span's seconds are the sum of its ranges' seconds, across the pieces' edges, each range with
// its own piece's cost per pair.
TEST_F(RangeCost, SpanSecondsAreTheSumOverItsRanges) {
  const CostPiece pieces[] = {{0, 4e-6}, {1, 3e-6}, {10, 2e-6}, {43, 1e-6}, {44, 5e-7}, {90, 2e-7}};
  const RangeCostModel m{.pieces = pieces, .seconds_per_range = 0.01};
  double sum = 0;
  for (uint64_t a = 0; a <= small_class_last_range; ++a) {
    size_t i = 0;
    while (i + 1 < std::size(pieces) && pieces[i + 1].first_range <= a) ++i;
    sum += pieces[i].seconds_per_pair * estimated_pairs(*iqs, a, a, small_class) + m.seconds_per_range;
  }
  EXPECT_NEAR(estimated_seconds(m, *iqs, 0, small_class_last_range, small_class), sum, 1e-9 * sum);
  EXPECT_NEAR(estimated_seconds(m, *iqs, 7, 42, small_class) + estimated_seconds(m, *iqs, 43, 99, small_class),
              estimated_seconds(m, *iqs, 7, 99, small_class), 1e-9 * sum);
  EXPECT_NEAR(estimated_seconds(m, *iqs, 43, 43, small_class),
              1e-6 * estimated_pairs(*iqs, 43, 43, small_class) + 0.01, 1e-12);
  EXPECT_EQ(estimated_seconds(m, *iqs, 9, 8, small_class), 0.0);
}

// The own iq of a model are priced alone: their pairs at their own cost, the other iq's at the
// pieces', range by range; an own iq the list lacks adds nothing; and the pairs of one iq follow
// an enumeration of its q.
TEST_F(RangeCost, OwnIqArePricedAlone) {
  const CostPiece pieces[] = {{0, 2e-6}, {40, 1e-6}};
  const IqCost own[] = {{1000, 9e-6, 9e-6}, {1002, 5.0, 5.0}, {1024, 3e-7, 3e-7}};  // 1002 = 2 * 3 * 167: not listed
  const RangeCostModel m{.pieces = pieces, .seconds_per_range = 0.01, .own_iqs = own};
  double sum = 0;
  for (uint64_t a = 0; a <= small_class_last_range; ++a) {
    const double p1000 = estimated_iq_pairs(1000, a, a, small_class), p1024 = estimated_iq_pairs(1024, a, a, small_class);
    const double others = estimated_pairs(*iqs, a, a, small_class) - p1000 - p1024;
    const double want = 0.01 + 9e-6 * p1000 + 3e-7 * p1024 + (a < 40 ? 2e-6 : 1e-6) * others;
    EXPECT_NEAR(estimated_seconds(m, *iqs, a, a, small_class), want, 1e-9 * want) << "range " << a;
    sum += want;
  }
  EXPECT_NEAR(estimated_seconds(m, *iqs, 0, small_class_last_range, small_class), sum, 1e-9 * sum);
  // iq = 1000 pairs with q from 10^7 + 1 to 10^8: ranges 10 to 99 only.
  EXPECT_EQ(estimated_iq_pairs(1000, 0, 9, small_class), 0.0);
  EXPECT_GT(estimated_iq_pairs(1000, 10, 10, small_class), 0.0);
  for (uint64_t a : {10ULL, 55ULL, 99ULL}) {
    uint64_t live = 0;
    for (uint64_t q = range_start(a); q < range_start(a) + window_size; ++q) {
      bool is_live = true;
      for (uint64_t p : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53}) is_live = is_live && q % p != 0;
      if (is_live && 1000 * q > small_class.n_floor && 1000 * q <= small_class.n_ceiling) ++live;
    }
    EXPECT_NEAR(estimated_iq_pairs(1000, a, a, small_class), static_cast<double>(live), 0.005 * static_cast<double>(live))
        << "range " << a;
  }
  // An own iq whose cost grows along its q (iq = 1000: q from 10^7 + 1 to 10^8, ranges 10 to 99):
  // over all its q the mean of its halves, over each half that half's, a span the sum of its
  // ranges; below zero never.
  const IqCost growing[] = {{1000, 4e-6, 8e-6}};
  const CostPiece free_pieces[] = {{0, 0.0}};
  const RangeCostModel g{.pieces = free_pieces, .seconds_per_range = 0, .own_iqs = growing};
  const double all = estimated_iq_pairs(1000, 10, 99, small_class);
  EXPECT_NEAR(estimated_seconds(g, *iqs, 0, 99, small_class), 6e-6 * all, 1e-9 * all);
  // The first half of its q is 10^7 ... 5.5 * 10^7 - 1: ranges 10 to 54.
  EXPECT_NEAR(estimated_seconds(g, *iqs, 10, 54, small_class), 4e-6 * estimated_iq_pairs(1000, 10, 54, small_class),
              1e-3 * 4e-6 * all);
  EXPECT_NEAR(estimated_seconds(g, *iqs, 55, 99, small_class), 8e-6 * estimated_iq_pairs(1000, 55, 99, small_class),
              1e-3 * 8e-6 * all);
  double by_range = 0;
  for (uint64_t a = 10; a <= 99; ++a) by_range += estimated_seconds(g, *iqs, a, a, small_class);
  EXPECT_NEAR(by_range, estimated_seconds(g, *iqs, 10, 99, small_class), 1e-6 * by_range);
  const IqCost steep[] = {{1000, 1e-6, 9e-6}};  // the line is below zero near its first q
  const RangeCostModel st{.pieces = free_pieces, .seconds_per_range = 0, .own_iqs = steep};
  EXPECT_EQ(estimated_seconds(st, *iqs, 10, 10, small_class), 0.0);
  EXPECT_GT(estimated_seconds(st, *iqs, 99, 99, small_class), 0.0);

  // Without own iq every pair is the pieces'.
  const RangeCostModel plain{.pieces = pieces, .seconds_per_range = 0.01};
  EXPECT_NEAR(estimated_seconds(plain, *iqs, 50, 50, small_class),
              0.01 + 1e-6 * estimated_pairs(*iqs, 50, 50, small_class), 1e-12);
}

// An own iq's factor scales its cost piece by piece: each range's own seconds times the factor of
// its piece, a span across pieces the sum of its ranges; the other iq's pairs keep the pieces'.
TEST_F(RangeCost, OwnIqFactorsScaleTheirCostByRange) {
  const CostPiece pieces[] = {{0, 2e-6}};
  const IqCost own[] = {{1000, 9e-6, 9e-6}};
  const OwnIqFactor factors[] = {{0, 1.0}, {30, 0.5}, {60, 2.0}};
  const RangeCostModel alone{.pieces = pieces, .seconds_per_range = 0.01, .own_iqs = own};
  const RangeCostModel among{.pieces = pieces, .seconds_per_range = 0.01, .own_iqs = own, .own_iq_factors = factors};
  double sum = 0;
  for (uint64_t a = 0; a <= small_class_last_range; ++a) {
    const double own_s = 9e-6 * estimated_iq_pairs(1000, a, a, small_class);
    const double f = a < 30 ? 1.0 : a < 60 ? 0.5 : 2.0;
    const double want = estimated_seconds(alone, *iqs, a, a, small_class) + (f - 1) * own_s;
    EXPECT_NEAR(estimated_seconds(among, *iqs, a, a, small_class), want, 1e-9 * want) << "range " << a;
    sum += want;
  }
  EXPECT_NEAR(estimated_seconds(among, *iqs, 0, small_class_last_range, small_class), sum, 1e-9 * sum);
  EXPECT_NEAR(estimated_seconds(among, *iqs, 25, 64, small_class),
              estimated_seconds(among, *iqs, 25, 29, small_class) + estimated_seconds(among, *iqs, 30, 59, small_class) +
                  estimated_seconds(among, *iqs, 60, 64, small_class),
              1e-6 * sum);
}

// A pair's relative cost by q: the piece q lies in, 1 before the first or without any.
TEST(QCosts, PieceOfEachQ) {
  const QCost costs[] = {{0, 1.5}, {100, 1.0}, {5000, 0.8}};
  const struct {
    uint64_t q;
    double want;
  } cases[] = {{0, 1.5}, {1, 1.5}, {99, 1.5}, {100, 1.0}, {4999, 1.0}, {5000, 0.8}, {UINT64_MAX, 0.8}};
  for (const auto& c : cases) EXPECT_EQ(q_cost_at(costs, c.q), c.want) << c.q;
  const QCost late[] = {{10, 2.0}};
  EXPECT_EQ(q_cost_at(late, 9), 1.0);
  EXPECT_EQ(q_cost_at({}, 123), 1.0);
}

// The blocks' weights with relative costs by q: each block's pairs times its q's cost, where q are
// counted one by one (range 0, below 10,000) and where a block's middle q stands for it.
TEST_F(RangeCost, BlockWeightsFollowTheCostOfTheirQ) {
  for (const uint64_t a : {0ULL, 5ULL}) {
    const uint64_t q0 = range_start(a);
    const QCost costs[] = {{0, 1.0}, {q0 + 30 * 100, 3.0}, {q0 + 70 * 100, 0.5}};
    const std::vector<double> pairs = estimated_block_pairs(*iqs, a, small_class);
    const std::vector<double> weights = estimated_block_pairs(*iqs, a, small_class, costs);
    ASSERT_EQ(weights.size(), pairs.size());
    for (size_t b = 0; b < 100; ++b) {
      const double f = b < 30 ? 1.0 : b < 70 ? 3.0 : 0.5;
      EXPECT_NEAR(weights[b], f * pairs[b], 1e-9 * (1 + pairs[b])) << "range " << a << " block " << b;
    }
  }
}

// The measured models start at range 0, ascend and stay positive; only measured classes have one.
TEST(ClassCostModels, PiecesCoverTheClassInOrder) {
  for (int32_t digits : {15, 16, 10, 17}) {
    const RangeCostModel* m = class_cost_model(digits);
    ASSERT_NE(m, nullptr) << digits;
    ASSERT_FALSE(m->pieces.empty());
    EXPECT_EQ(m->pieces[0].first_range, 0u);
    for (size_t i = 1; i < m->pieces.size(); ++i) EXPECT_LT(m->pieces[i - 1].first_range, m->pieces[i].first_range);
    // Past the last range an iq above the own ones meets, the pieces price nothing.
    for (const CostPiece& p : m->pieces) EXPECT_GE(p.seconds_per_pair, 0);
    EXPECT_GT(m->pieces[0].seconds_per_pair, 0);
    EXPECT_GT(m->seconds_per_range, 0);
    for (size_t i = 1; i < m->own_iqs.size(); ++i) EXPECT_LT(m->own_iqs[i - 1].iq, m->own_iqs[i].iq);
    for (const IqCost& c : m->own_iqs) {
      EXPECT_GT(c.first_half, 0);
      EXPECT_GT(c.second_half, 0);
    }
    if (!m->own_iq_factors.empty()) {
      EXPECT_EQ(m->own_iq_factors[0].first_range, 0u);
    }
    for (size_t i = 1; i < m->own_iq_factors.size(); ++i)
      EXPECT_LT(m->own_iq_factors[i - 1].first_range, m->own_iq_factors[i].first_range);
    for (const OwnIqFactor& f : m->own_iq_factors) EXPECT_GT(f.factor, 0);
    if (!m->q_costs.empty()) {
      EXPECT_EQ(m->q_costs[0].q_from, 0u);
    }
    for (size_t i = 1; i < m->q_costs.size(); ++i) EXPECT_LT(m->q_costs[i - 1].q_from, m->q_costs[i].q_from);
    for (const QCost& c : m->q_costs) EXPECT_GT(c.relative, 0);
  }
  EXPECT_EQ(class_cost_model(15), &fifteen_digit_cost);
  EXPECT_EQ(class_cost_model(16), &sixteen_digit_cost);
  EXPECT_EQ(class_cost_model(10), &ten_digit_cost);
  EXPECT_EQ(class_cost_model(9), nullptr);
  EXPECT_EQ(class_cost_model(17), &seventeen_digit_cost);
  EXPECT_EQ(class_cost_model(11), nullptr);
}

}  // namespace
